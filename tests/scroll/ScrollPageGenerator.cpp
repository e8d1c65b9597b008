/*
 * Draws pages from a seed and cuts them into the overlapping frames a scrolling window would show,
 * along with the expected whole picture and the step before each frame. makeScrollPage either
 * composes unscaled content with bars, margins, sidebar, caret and button, or renders a rastered
 * page at 125 %, where each frame rounds its rows anew. One generator runs through the content, so
 * the order of draws decides the picture; fixed parts take generators by value and look alike in
 * each frame. rowTokens makes pictures with uneven gaps comparable, and two further functions cut
 * frame pairs from simple patterns.
 */
#include "ScrollPageGenerator.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace orvanthelix::test {
namespace {

constexpr QRgb kPaper = 0xffffffff;
constexpr int kPadding = 8; // plain columns at both sides of the content
constexpr double kRasterScale = 1.25;
// The rastered page: a content line and a plain gap per period, in logical rows.
constexpr int kPeriod = 25;
constexpr int kLineRows = 12; // a multiple of 4: whole physical rows at 125 %

// Takes the generator by reference: each colour moves the sequence on, so one more or one fewer
// call changes whatever is drawn after it.
QRgb darkColour(QRandomGenerator& random)
{
    return qRgb(random.bounded(0, 120), random.bounded(0, 120), random.bounded(0, 160));
}

// A line of words: glyphs of vertical and horizontal strokes, so that rows
// differ from each other the way text rows do.
void paintTextLine(QImage& image, QRandomGenerator& random, int top, int rows, int left, int right)
{
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    const QColor ink = QColor::fromRgb(darkColour(random));
    int x = left + random.bounded(0, 12);
    while (x < right - 12) {
        const int letters = random.bounded(2, 9);
        // A glyph is at most 7 pixels wide, so stopping 8 short of the right edge keeps the
        // padding columns plain.
        for (int i = 0; i < letters && x < right - 8; ++i) {
            const int width = random.bounded(3, 8);
            // The stroke starts in the upper third and ends in the lower quarter, so its range is
            // never empty for the bar below. The max keeps the draw valid when rows / 3 is 0.
            const int strokeTop = top + random.bounded(0, std::max(1, rows / 3));
            const int strokeBottom = top + rows - random.bounded(0, std::max(1, rows / 4));
            painter.fillRect(x, strokeTop, 2, strokeBottom - strokeTop, ink);
            const int bar = random.bounded(strokeTop, strokeBottom);
            painter.fillRect(x, bar, width, 2, ink);
            if (random.bounded(2))
                painter.fillRect(x + width - 2, strokeTop + 2, 2, strokeBottom - strokeTop - 2, ink);
            x += width + 2;
        }
        x += random.bounded(5, 14);
    }
}

// A picture: a shaded box with a few shapes in it.
void paintPicture(QImage& image, QRandomGenerator& random, int top, int rows, int left, int right)
{
    QPainter painter(&image);
    // The box loses less than a third on the left and a quarter on the right, so it keeps at least
    // 5/12 of the width.
    const int boxLeft = left + random.bounded(0, std::max(1, (right - left) / 3));
    const int boxRight = right - random.bounded(0, std::max(1, (right - left) / 4));
    QLinearGradient gradient(boxLeft, top, boxRight, top + rows);
    gradient.setColorAt(0, QColor::fromRgb(random.bounded(80, 255), random.bounded(80, 255), random.bounded(80, 255)));
    gradient.setColorAt(1, QColor::fromRgb(random.bounded(0, 200), random.bounded(0, 200), random.bounded(0, 200)));
    painter.fillRect(QRect(boxLeft, top, boxRight - boxLeft, rows), gradient);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate() | 0xff000000u));
        const int w = random.bounded(6, std::max(7, (boxRight - boxLeft) / 3));
        const int h = random.bounded(4, std::max(5, rows / 2));
        painter.drawRect(random.bounded(boxLeft, std::max(boxLeft + 1, boxRight - w)),
            random.bounded(top, std::max(top + 1, top + rows - h)), w, h);
    }
}

// Unscaled content: text lines and pictures on paper.
QImage plainContent(QRandomGenerator& random, int width, int height)
{
    QImage content(width, height, QImage::Format_ARGB32);
    content.fill(kPaper);
    int y = random.bounded(2, 8);
    // The last line or picture may start just above the bottom edge and run past it; the painter
    // clips it there.
    while (y < height) {
        if (random.bounded(10) < 7) {
            const int rows = random.bounded(10, 17);
            paintTextLine(content, random, y, rows, kPadding, width - kPadding);
            y += rows + random.bounded(4, 13);
        } else {
            const int rows = random.bounded(30, 91);
            paintPicture(content, random, y, rows, kPadding, width - kPadding);
            y += rows + random.bounded(6, 15);
        }
    }
    return content;
}

// The rastered page as a list of parts in logical rows: per period a content
// line (its picture at physical size) and a plain gap of its own colour,
// with a thin rule in every third gap.
struct RasterPart {
    // No height is stored: a part ends where the next one begins, so the list must stay sorted by
    // top.
    int top = 0; // logical row
    QImage line; // null for a plain part
    // Read only when line is null.
    QRgb colour = 0;
};

// The last period may reach beyond height; renderRaster cuts it off at the rows it was asked for.
QList<RasterPart> rasterParts(QRandomGenerator& random, int width, int height)
{
    QList<RasterPart> parts;
    const int lineRows = int(kLineRows * kRasterScale);
    for (int period = 0; period * kPeriod < height; ++period) {
        const int top = period * kPeriod;
        QImage line(width, lineRows, QImage::Format_ARGB32);
        line.fill(kPaper);
        paintTextLine(line, random, 0, lineRows, kPadding, width - kPadding);
        // A line's first row differs from every other line's, so that no two
        // frames start with the same row.
        QPainter(&line).fillRect(kPadding, 0, random.bounded(20, width - 2 * kPadding), 1, QColor(darkColour(random)));
        parts.append({top, line, 0});
        const QRgb gap = qRgb(random.bounded(200, 250), random.bounded(200, 250), random.bounded(200, 250));
        parts.append({top + kLineRows, QImage(), gap});
        if (period % 3 == 2) {
            // One logical row thick: the gap's colour resumes at the next row. At 125 % that is
            // one or two physical rows. In period 11 the rule spans logical 293 to 294, which is
            // rows 366 and 367 at offset 0, but only row 273 at offset 75.
            parts.append({top + kLineRows + 6, QImage(), qRgb(90, 90, 110)});
            parts.append({top + kLineRows + 7, QImage(), gap});
        }
    }
    return parts;
}

// Physical rows [0, rows) of the rastered page scrolled to logical offset.
QImage renderRaster(const QList<RasterPart>& parts, int width, int offset, int rows)
{
    QImage image(width, rows, QImage::Format_ARGB32);
    // Rounds after subtracting the offset, so the same gap can differ in height between frames.
    // The gap from logical 112 to 125 covers rows 140 to 155 at offset 0, which is 16 rows, but
    // rows 46 to 62 at offset 75, which is 17.
    const auto physical = [offset](int logical) { return int(std::lround((logical - offset) * kRasterScale)); };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const RasterPart& part = parts.at(i);
        const int from = physical(part.top);
        // Using the next part's rounded start as the end leaves neither holes nor overlaps between
        // parts; the last part fills the rest of the picture.
        const int to = i + 1 < parts.size() ? physical(parts.at(i + 1).top) : rows;
        for (int y = std::max(0, from); y < std::min(rows, to); ++y) {
            auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
            if (part.line.isNull())
                std::fill(target, target + width, part.colour);
            else
                std::copy_n(reinterpret_cast<const QRgb*>(part.line.constScanLine(y - from)), width, target);
        }
    }
    return image;
}

// The generator is a copy, so calls with the same seed paint the same bar and only the caret
// differs. The icons start at column 60, clear of the caret at 40.
void paintHeader(QImage& image, QRandomGenerator random, QRect area, bool caret)
{
    QPainter painter(&image);
    painter.fillRect(area, QColor(230, 232, 236));
    for (int x = area.left() + 60; x + 18 < area.right(); x += 28 + random.bounded(0, 12))
        painter.fillRect(x, area.top() + 6, 18, area.height() - 14, QColor::fromRgb(darkColour(random)));
    painter.fillRect(area.left(), area.bottom(), area.width(), 1, QColor(120, 120, 130));
    if (caret)
        painter.fillRect(area.left() + 40, area.top() + 8, 2, 12, Qt::black);
}

void paintFooter(QImage& image, QRandomGenerator random, QRect area)
{
    {
        // The inner block ends this painter before paintTextLine opens its own; an image takes
        // only one active painter at a time.
        QPainter painter(&image);
        painter.fillRect(area, QColor(220, 222, 226));
        painter.fillRect(area.left(), area.top(), area.width(), 1, QColor(120, 120, 130));
    }
    paintTextLine(image, random, area.top() + 4, area.height() - 8, area.left() + kPadding, area.right() - kPadding);
}

// Column x of a margin: a soft horizontal gradient, plain from top to bottom.
QRgb marginColour(int x)
{
    // Two neighbouring columns share a shade. Blue reaches 255 at x = 120 and 121; a wider margin
    // would wrap round to dark values.
    return qRgb(170 + x / 2, 180 + x / 2, 195 + x / 2);
}

void paintMargins(QImage& image, int margins)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The right margin mirrors the left, with the darkest column outermost on both sides.
        for (int i = 0; i < margins; ++i) {
            row[i] = marginColour(i);
            row[width - 1 - i] = marginColour(i);
        }
    }
}

// A sidebar: a plain band with icons in its upper half, a border line at its inner edge.
QImage sidebarPicture(QRandomGenerator random, int width, int height)
{
    QImage sidebar(width, height, QImage::Format_ARGB32);
    sidebar.fill(qRgb(236, 238, 242));
    QPainter painter(&sidebar);
    for (int y = 12; y < height / 2; y += 26) {
        painter.fillRect(8, y, 14, 14, QColor::fromRgb(darkColour(random)));
        // The label ends one column before the border: with width 60 it covers columns 28 to 58
        // and the border is column 59.
        painter.fillRect(28, y + 4, width - 29, 4, QColor::fromRgb(darkColour(random)));
    }
    painter.fillRect(width - 1, 0, 1, height, QColor(150, 150, 160));
    return sidebar;
}

void paintButton(QImage& image, QRect button)
{
    QPainter painter(&image);
    painter.fillRect(button, QColor(30, 40, 70));
    painter.fillRect(
        button.adjusted(button.width() / 3, button.height() / 3, -button.width() / 3, -button.height() / 3),
        QColor(250, 250, 250));
}

// Frame size is in physical pixels, while contentHeight, steps and offset are in logical rows. Of
// the options only seed, frameSize, contentHeight and steps count here; bars, margins, sidebar,
// caret and button are ignored.
ScrollPage rasteredPage(const ScrollPageOptions& options, QRandomGenerator& random)
{
    const int width = options.frameSize.width();
    const int height = options.frameSize.height();
    const QList<RasterPart> parts = rasterParts(random, width, options.contentHeight);
    ScrollPage page;
    page.expected = renderRaster(parts, width, 0, int(std::lround(options.contentHeight * kRasterScale)));
    // The logical rows one frame shows: 400 physical rows give 320.
    const int viewRows = int(height / kRasterScale);
    int offset = 0;
    int previousTop = 0;
    for (int k = 0;; ++k) {
        page.frames.append(renderRaster(parts, width, offset, height));
        // Steps are differences of rounded positions, so their sum is the last frame's position
        // without accumulated error. Logical offsets 0, 75, 150 and 225 lie at 0, 94, 188 and 281,
        // giving the steps 0, 94, 94 and 93.
        const int top = int(std::lround(offset * kRasterScale));
        page.steps.append(k == 0 ? 0 : top - previousTop);
        previousTop = top;
        if (offset + viewRows >= options.contentHeight)
            break;
        // The list of steps is used in a circle, and the last move is shortened to end exactly at
        // the content's bottom. Steps must be positive, and the list must not be empty if a second
        // frame is needed.
        offset = std::min(offset + options.steps.at(k % options.steps.size()), options.contentHeight - viewRows);
    }
    return page;
}

} // namespace

ScrollPage makeScrollPage(const ScrollPageOptions& options)
{
    QRandomGenerator random(options.seed);
    if (options.rastered)
        return rasteredPage(options, random);

    const int width = options.frameSize.width();
    const int height = options.frameSize.height();
    const int contentLeft = options.margins + options.sidebar;
    const int contentWidth = width - contentLeft - options.margins;
    const int viewRows = height - options.header - options.footer;
    const QImage content = plainContent(random, contentWidth, options.contentHeight);
    // The sidebar draws from a copy of the generator, so having one does not change barSeed.
    const QImage sidebar = options.sidebar > 0 ? sidebarPicture(random, options.sidebar, height) : QImage();
    // Kept as a number so that each compose call can start fresh generators from it and repeat the
    // same header and footer.
    const quint32 barSeed = random.generate();

    ScrollPage page;
    // Lies within the right margin, clear of the content: margins of 90 give a button 60 wide,
    // with 10 columns free on its left and 20 on its right.
    if (options.floatingButton)
        page.floatingButton
            = QRect(width - options.margins + 10, height * 7 / 10, options.margins * 2 / 3, height / 8 - 2);
    // The content scrolled to offset inside the fixed bars, margins and sidebar;
    // the expected picture is the same with every content row shown at once.
    const auto compose = [&](int offset, int rows, bool caret) {
        const int frameHeight = options.header + rows + options.footer;
        QImage frame(width, frameHeight, QImage::Format_ARGB32);
        frame.fill(kPaper);
        // The temporary painter is gone at the end of this statement, before the header and footer
        // open their own on the same frame.
        QPainter(&frame).drawImage(QPoint(contentLeft, options.header), content, QRect(0, offset, contentWidth, rows));
        if (options.header > 0)
            paintHeader(frame, QRandomGenerator(barSeed), QRect(contentLeft, 0, contentWidth, options.header), caret);
        if (options.footer > 0)
            paintFooter(frame, QRandomGenerator(barSeed + 1),
                QRect(contentLeft, frameHeight - options.footer, contentWidth, options.footer));
        paintMargins(frame, options.margins);
        if (!sidebar.isNull()) {
            QPainter painter(&frame);
            painter.drawImage(0, 0, sidebar);
            // Below the window's height the sidebar goes on as its plain bottom row.
            if (frameHeight > height)
                painter.drawImage(QRect(0, height, options.sidebar, frameHeight - height), sidebar,
                    QRect(0, height - 1, options.sidebar, 1));
        }
        return frame;
    };

    int offset = 0;
    for (int k = 0;; ++k) {
        // The caret blinks: it shows in frames 0, 2, 4 and so on, and is missing in those between.
        QImage frame = compose(offset, viewRows, options.caret && k % 2 == 0);
        // The button appears only once the page has been scrolled, so the first frame lacks it.
        if (k > 0 && options.floatingButton)
            paintButton(frame, page.floatingButton);
        page.frames.append(frame);
        if (offset + viewRows >= options.contentHeight)
            break;
        // With steps 60, 47, 73, a content height of 500 and 300 visible rows, the offsets are 0,
        // 60, 107, 180 and 200: the fifth frame would go to 240 and is held at 200, a step of 20.
        const int next
            = std::min(offset + options.steps.at(k % options.steps.size()), options.contentHeight - viewRows);
        page.steps.append(next - offset);
        offset = next;
    }
    // The first frame has no move before it; the leading 0 lets steps and frames share an index.
    page.steps.prepend(0);

    // Carries the caret as the first frame does.
    page.expected = compose(0, options.contentHeight, options.caret);
    // Moved down by the extra height, the button keeps its distance from the bottom edge and
    // stands where the last frame shows it. It appears once, not once per frame.
    if (options.floatingButton)
        paintButton(page.expected, page.floatingButton.translated(0, page.expected.height() - height));
    return page;
}

ScrollPageOptions barsPageOptions(bool caret)
{
    ScrollPageOptions options;
    options.seed = 3;
    options.header = 48;
    options.footer = 30;
    options.caret = caret;
    return options;
}

ScrollPageOptions marginPageOptions()
{
    ScrollPageOptions options;
    options.seed = 11;
    options.margins = 90;
    options.floatingButton = true;
    return options;
}

ScrollPageOptions sidebarPageOptions()
{
    ScrollPageOptions options;
    options.seed = 5;
    options.sidebar = 60;
    options.steps = {60, 47, 73};
    return options;
}

ScrollPageOptions rasteredPageOptions(int frames)
{
    ScrollPageOptions options;
    options.rastered = true;
    options.seed = 9;
    options.frameSize = QSize(320, 400);
    options.steps = {75};
    // Gives exactly the wanted number of frames, as 400 physical rows show 320 logical ones: three
    // frames need 470, with offsets 0, 75 and 150. A step of 75 is three periods, so each frame
    // begins with a content line.
    options.contentHeight = 320 + 75 * (frames - 1);
    return options;
}

ScrollPageOptions tallPageOptions(int width, int contentHeight)
{
    ScrollPageOptions options;
    options.frameSize = QSize(width, 8192);
    // Neighbouring full steps overlap by 2192 rows, less whatever the header and footer take.
    options.steps = {6000};
    options.contentHeight = contentHeight;
    return options;
}

// The frame comes by value and detaches when painted on, so the caller's picture stays as it was.
QImage withBlock(QImage frame, const QRect& block, QColor colour)
{
    QPainter(&frame).fillRect(block, colour);
    return frame;
}

QList<QByteArray> rowTokens(const QImage& image)
{
    // One common format makes the tokens depend on pixel values, not on how the picture was
    // stored.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QList<QByteArray> tokens;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        const bool plain = std::all_of(row, row + pixels.width(), [row](QRgb pixel) { return pixel == row[0]; });
        const QByteArray bytes(reinterpret_cast<const char*>(row), pixels.width() * 4);
        QByteArray token = plain ? QByteArray("plain ") + QByteArray::number(row[0], 16)
                                 : QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
        // Only a run of equal plain rows shrinks to one token, so a gap of 16 rows matches the
        // same gap of 17. Equal patterned rows each keep theirs: two white rows, two identical
        // text rows and a white row give four tokens.
        if (!plain || tokens.isEmpty() || tokens.constLast() != token)
            tokens.append(token);
    }
    return tokens;
}

// The pattern repeats every period rows, so in the overlap a shift of step fits just as well as
// one of step plus or minus period. A step that is a multiple of period yields two equal frames.
QList<QImage> stripedFrames(QSize size, int period, int step)
{
    // Taller by step, so that the second frame, cut step rows further down, is still full.
    QImage page(size.width(), size.height() + step, QImage::Format_ARGB32);
    for (int y = 0; y < page.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < page.width(); ++x)
            row[x] = (y % period < period / 2) != (x % 16 < 8) ? 0xff202020u : 0xffe0e0e0u;
    }
    return {page.copy(0, 0, size.width(), size.height()), page.copy(0, step, size.width(), size.height())};
}

QList<QImage> plainFrames(QSize size, int step)
{
    // A soft vertical shade: every row differs, no pixel stands out.
    QImage page(size.width(), size.height() + step, QImage::Format_ARGB32);
    // Red rises by one every four rows, from 40 in rows 0 to 3 up to 239, and starts again at 40
    // in row 800. Each row has a single colour across its width.
    for (int y = 0; y < page.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(page.scanLine(y)), page.width(), qRgb(40 + y / 4 % 200, 90, 160));
    return {page.copy(0, 0, size.width(), size.height()), page.copy(0, step, size.width(), size.height())};
}

} // namespace orvanthelix::test
