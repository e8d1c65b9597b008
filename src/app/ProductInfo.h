#pragma once

#include <QString>
#include <QUrl>

class QLabel;
class QWidget;

namespace orvanthelix {

// Sets the organisation name "Orvanthelix", from which Qt derives the
// settings and data locations.
void applyOrganizationName();

// "Version 1.5.1" with the application version.
QString versionText();
// The line that names the provider of the program.
QString providerText();

// The vendor's web site: an https address with a host and no path, fixed at
// build time. The update check uses the same base.
QUrl vendorWebsite();

// A page of the vendor's web site in the interface language:
// "/de/<page>/" or "/en/<page>/", the start page "/de/" or "/en/" for an
// empty page.
QUrl websiteUrl(const QString& page);

// A new label owned by parent that links to the start page of the web site
// and opens it with the desktop's default handler.
QLabel* websiteLinkLabel(QWidget* parent);

} // namespace orvanthelix
