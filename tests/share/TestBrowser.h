#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace orvanthelix::test {

// Stands in for the user's browser: every https address the program opens
// through QDesktopServices lands here, for the test to follow.
class TestBrowser : public QObject {
    Q_OBJECT

public:
    TestBrowser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl"); }
    ~TestBrowser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened.append(url); }
};

} // namespace orvanthelix::test
