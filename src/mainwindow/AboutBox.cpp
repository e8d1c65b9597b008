/*
 * Builds the whole box in the constructor as three stacked parts: the contents, a one-pixel line
 * and a footer with the OK button. The theme's colours are read once and written into style
 * sheets, so a box that is already open keeps them when the theme changes.
 */
#include "mainwindow/AboutBox.h"

#include "app/ProductInfo.h"
#include "app/Theme.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanthelix {
namespace {

// These are logical pixels; only the logo's picture is scaled up for the screen.
constexpr int kMinimumWidth = 440;
constexpr int kLogoSide = 88;
constexpr int kMinimumButtonWidth = 96;

QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1StringView(objectName));
    // Plain text keeps names and notices from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A widget filled with one colour; a style sheet of its own, so the
// application's style sheet cannot paint over it.
QWidget* filledWidget(const char* objectName, const QColor& colour, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1StringView(objectName));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one object, so child widgets do not take over the colour. For the
    // line it reads "QWidget#aboutSeparator" with the colour as #rrggbb.
    widget->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }")
                              .arg(QLatin1StringView(objectName), colour.name(QColor::HexRgb)));
    return widget;
}

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent)
{
    const ThemeColors colours = themeColors(isDarkTheme());
    setObjectName(QStringLiteral("aboutOrvanthelixDialog"));
    setWindowTitle(tr("Über Orvanthelix"));
    setWindowModality(Qt::WindowModal);
    // The box must be created on the heap, and no plain pointer to it may be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(kMinimumWidth);

    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size its layout asks for and cannot be resized. The minimum width of
    // the contents below feeds into that size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* contents = filledWidget("aboutContents", colours.base, this);
    contents->setMinimumWidth(kMinimumWidth);
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(40, 30, 40, 28);
    contentsLayout->setSpacing(16);

    auto* logo = new QLabel(contents);
    logo->setObjectName(QStringLiteral("aboutLogo"));
    logo->setAlignment(Qt::AlignCenter);
    // At a ratio of 2 the logo is scaled to 176 device pixels, so it stays sharp.
    const qreal scale = devicePixelRatioF();
    QPixmap picture = QPixmap(QStringLiteral(":/branding/orvanthelix-3d.png"))
                          .scaled(QSize(kLogoSide, kLogoSide) * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Without the ratio the same picture would be drawn 176 logical pixels wide instead of 88.
    picture.setDevicePixelRatio(scale);
    logo->setPixmap(picture);
    logo->setFixedHeight(kLogoSide);
    contentsLayout->addWidget(logo);

    QLabel* title = plainLabel(QApplication::applicationName(), "aboutTitle", contents);
    // A changed copy of the label's font keeps its family.
    QFont titleFont = title->font();
    titleFont.setPointSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    contentsLayout->addWidget(title);
    contentsLayout->addWidget(plainLabel(versionText(), "aboutVersion", contents));
    contentsLayout->addWidget(plainLabel(providerText(), "aboutProvider", contents));
    QLabel* website = websiteLinkLabel(contents);
    website->setObjectName(QStringLiteral("aboutWebsite"));
    contentsLayout->addWidget(website);
    contentsLayout->addWidget(plainLabel(
        tr("Screenshot- und Videoaufnahme mit Bildbearbeitung."), "aboutDescription", contents));
    contentsLayout->addWidget(plainLabel(tr("Alle Rechte vorbehalten."), "aboutRights", contents));
    layout->addWidget(contents);

    QWidget* separator = filledWidget("aboutSeparator", colours.border, this);
    separator->setFixedHeight(1);
    layout->addWidget(separator);

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("aboutFooter"));
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(20, 12, 20, 12);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, footer);
    buttons->setObjectName(QStringLiteral("aboutButtons"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // The button box brings its own caption; setting it here makes the program's translation
    // decide.
    ok->setText(tr("OK"));
    ok->setMinimumWidth(kMinimumButtonWidth);
    // Accepting closes the dialog, and with the delete-on-close attribute that also destroys it.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    footerLayout->addWidget(buttons);
    layout->addWidget(footer);
}

} // namespace orvanthelix
