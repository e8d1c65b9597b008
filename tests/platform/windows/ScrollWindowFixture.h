#pragma once

// Scripted windows with accessibility trees for the scroll probe and the
// scroll sources: elements, scrolling panes laid out as Qt and GTK publish
// them, address fields, and windows that show a scroll page through a
// scroll bar or, as Firefox does, through a page document.

#include "support/DesktopFixture.h"

#include "capture/identity/WindowIdentity.h"
#include "platform/os/fake/FakeDesktop.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

namespace orvanthelix::test {

inline constexpr quint64 kScrollWindow = 0x5c01;
inline const QRect kScrollClient(100, 100, 600, 400);
inline constexpr int kBarWidth = 16;

inline os::FakeAccessibleNode accessibleNode(os::AccessibleRole role, const std::optional<QRect>& extents,
                                             std::vector<os::FakeAccessibleNode> children = {})
{
    os::FakeAccessibleNode node;
    node.role = role;
    node.extents = extents;
    node.children = std::move(children);
    return node;
}

// A vertical bar whose range is range pixels.
inline os::FakeAccessibleNode scrollBarNode(const QRect& extents, double range = 600)
{
    os::FakeAccessibleNode bar = accessibleNode(os::AccessibleRole::ScrollBar, extents);
    bar.value = os::AccessibleScrollValue{0, 0, range};
    return bar;
}

// The bar's place at the right edge of a pane.
inline QRect barRectOf(const QRect& pane)
{
    return QRect(pane.right() - kBarWidth + 1, pane.top(), kBarWidth, pane.height());
}

// A scrolling pane as Qt publishes one: its viewport and, beside it, a
// narrow container holding the vertical bar.
inline os::FakeAccessibleNode qtPane(const QRect& pane, std::vector<os::FakeAccessibleNode> content = {})
{
    const QRect bar = barRectOf(pane);
    os::FakeAccessibleNode viewport =
        accessibleNode(os::AccessibleRole::Filler, pane.adjusted(0, 0, -kBarWidth, 0), std::move(content));
    return accessibleNode(os::AccessibleRole::ScrollPane, pane,
                          {viewport, accessibleNode(os::AccessibleRole::Filler, bar, {scrollBarNode(bar)})});
}

// A scrolling pane as GTK publishes one: the bar beside the content.
inline os::FakeAccessibleNode gtkPane(const QRect& pane)
{
    const QRect bar = barRectOf(pane);
    return accessibleNode(os::AccessibleRole::ScrollPane, pane,
                          {accessibleNode(os::AccessibleRole::Viewport, pane.adjusted(0, 0, -kBarWidth, 0)),
                           scrollBarNode(bar)});
}

// An address field (a single-line entry) showing text.
inline os::FakeAccessibleNode addressField(const QString& text, const QString& id = QString())
{
    os::FakeAccessibleNode field = accessibleNode(os::AccessibleRole::Entry, QRect(110, 104, 300, 24));
    field.text = text;
    if (!id.isEmpty())
        field.attributes.insert(QStringLiteral("id"), id);
    return field;
}

inline os::FakeAccessibleNode toolBarWith(std::vector<os::FakeAccessibleNode> children)
{
    return accessibleNode(os::AccessibleRole::ToolBar, QRect(100, 100, 600, 32), std::move(children));
}

// A window of another process at kScrollClient whose tree holds children;
// executable names its process image ("/usr/lib/chromium/chromium" for a
// browser).
inline os::FakeWindow scrollWindow(std::vector<os::FakeAccessibleNode> children,
                                   const QString& executable = QStringLiteral("/usr/bin/editor"))
{
    os::FakeWindow window = fakeWindow(kScrollWindow, kScrollClient.adjusted(-1, -24, 1, 1), Qt::gray);
    window.attributes.client = kScrollClient;
    window.executable = executable;
    window.accessible = accessibleNode(os::AccessibleRole::Frame, kScrollClient, std::move(children));
    return window;
}

// Adds small labels to the top of a window's tree (or to the node at the
// path under) until it holds that many elements in all.
inline void padTree(os::FakeWindow& window, int elements, const QList<int>& under = {})
{
    std::function<int(const os::FakeAccessibleNode&)> count = [&](const os::FakeAccessibleNode& node) {
        int total = 1;
        for (const os::FakeAccessibleNode& child : node.children)
            total += count(child);
        return total;
    };
    os::FakeAccessibleNode* parent = &*window.accessible;
    for (const int index : under)
        parent = &parent->children[std::size_t(index)];
    for (int present = count(*window.accessible); present < elements; ++present)
        parent->children.push_back(accessibleNode(os::AccessibleRole::Label, QRect(100, 100, 20, 10)));
}

// A window whose one pane (the whole client area, as Qt lays it out) shows a
// scroll page of pageHeight rows in kPageViewport: rows of kPageRowHeight
// in colours of their own, each with a label inset in it (a landmark).
inline const QRect kPageViewport(100, 100, 584, 400);
inline constexpr int kPageRowHeight = 40;

inline QImage pageImage(int height)
{
    QImage image(kPageViewport.width(), height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const int row = y / kPageRowHeight;
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(),
                    qRgb(row * 37 % 256, 80 + row % 5 * 30, y % kPageRowHeight < 3 ? 20 : 220));
    }
    return image;
}

// The page's content element: a label every kPageRowHeight rows (page
// coordinates).
inline os::FakeAccessibleNode pageContent(int pageHeight)
{
    os::FakeAccessibleNode content = accessibleNode(os::AccessibleRole::Filler, std::nullopt);
    content.scroll = os::FakeScrollBinding::Content;
    for (int top = 0; top + kPageRowHeight <= pageHeight; top += kPageRowHeight)
        content.children.push_back(accessibleNode(os::AccessibleRole::Label, QRect(10, top + 5, 300, 30)));
    return content;
}

// The Qt-style pane of pageWindow, its bar bound to the page.
inline os::FakeAccessibleNode pagePane(int pageHeight)
{
    os::FakeAccessibleNode pane = qtPane(kScrollClient, {pageContent(pageHeight)});
    os::FakeAccessibleNode& bar = pane.children[1].children[0];
    bar.value.reset();
    bar.scroll = os::FakeScrollBinding::ScrollBar;
    return pane;
}

inline os::FakeScrollPage scrollPageOf(const QImage& image)
{
    os::FakeScrollPage page;
    page.image = image;
    page.viewport = kPageViewport;
    return page;
}

// image is as wide as kPageViewport.
inline os::FakeWindow pageWindow(const QImage& image)
{
    os::FakeWindow window = scrollWindow({pagePane(image.height())});
    window.scrollPage = scrollPageOf(image);
    return window;
}

inline os::FakeWindow pageWindow(int pageHeight)
{
    return pageWindow(pageImage(pageHeight));
}

// A Firefox window: its page document fixed at kPageViewport, and the
// page's content, which scrolls behind it, as the document's one child
// (path kGeckoContentPath). No scroll bar is published.
inline const QString kFirefox = QStringLiteral("/usr/lib/firefox/firefox");
inline const QList<int> kGeckoDocumentPath{1};
inline const QList<int> kGeckoContentPath{1, 0};

inline os::FakeAccessibleNode geckoDocument(std::vector<os::FakeAccessibleNode> children,
                                            const QRect& extents = kPageViewport)
{
    return accessibleNode(os::AccessibleRole::DocumentWeb, extents, std::move(children));
}

inline os::FakeWindow geckoWindow(const os::FakeAccessibleNode& document)
{
    return scrollWindow({toolBarWith({}), document}, kFirefox);
}

inline os::FakeWindow geckoPageWindow(const QImage& image)
{
    os::FakeWindow window = geckoWindow(geckoDocument({pageContent(image.height())}));
    window.scrollPage = scrollPageOf(image);
    return window;
}

// The node of a window's tree at a path of child indexes.
inline os::FakeAccessibleNode& nodeAt(os::FakeWindow& window, const QList<int>& path)
{
    os::FakeAccessibleNode* node = &*window.accessible;
    for (const int index : path)
        node = &node->children[std::size_t(index)];
    return *node;
}

} // namespace orvanthelix::test
