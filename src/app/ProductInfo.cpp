/*
 * Supplies the program's organisation name, version and provider texts, and the addresses of the
 * vendor's web site. Page addresses are built from the fixed base address plus a path that starts
 * with the interface language, and the link label uses the start page's address.
 */
#include "app/ProductInfo.h"

#include "app/Translations.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>

namespace orvanthelix {

void applyOrganizationName()
{
    // Must run before the first default QSettings is opened, which takes its location from this
    // name.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanthelix"));
}

QString versionText()
{
    return QCoreApplication::translate("ProductInfo", "Version %1").arg(QCoreApplication::applicationVersion());
}

QString providerText()
{
    return QCoreApplication::translate("ProductInfo", "Ein Produkt von Orvanthelix");
}

QUrl vendorWebsite()
{
    return QUrl(QStringLiteral(ORVANTHELIX_WEBSITE), QUrl::TolerantMode);
}

QUrl websiteUrl(const QString& page)
{
    // Any interface language other than "en" leads to the German pages.
    const QString language =
        currentLanguageCode() == QLatin1StringView("en") ? QStringLiteral("en") : QStringLiteral("de");
    QUrl url = vendorWebsite();
    const QString path = page.isEmpty() ? QStringLiteral("/%1/").arg(language)
                                        : QStringLiteral("/%1/%2/").arg(language, page);
    // Replaces the base's whole path; in decoded mode a "%" in page is a literal character, not
    // the start of an escape.
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

QLabel* websiteLinkLabel(QWidget* parent)
{
    const QUrl address = websiteUrl(QString());
    QString domain = address.host();
    if (domain.startsWith(QLatin1StringView("www.")))
        domain.remove(0, 4);

    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(address.toString().toHtmlEscaped(), domain.toHtmlEscaped()));
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    // Were this true, QLabel would open the link itself and not emit linkActivated.
    label->setOpenExternalLinks(false);
    // The address computed here is opened, never the activated link text.
    QObject::connect(label, &QLabel::linkActivated, label, [address] { QDesktopServices::openUrl(address); });
    return label;
}

} // namespace orvanthelix
