// Selection surface: the confirmation panel and the target switcher, their
// clicks, and where and how refreshControls shows them.

#include "capture/CaptureSelectionSurface.h"

#include "capture/CaptureSelectionOverlay.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace orvanthelix {
namespace {

constexpr char kContext[] = "orvanthelix::CaptureSelectionSurface";

QString surfaceText(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// The panel's buttons in layout order; the index is the icon kind.
enum ConfirmationIconKind { Editor, Clipboard, ManualScroll, Video, Reselect, Cancel };

struct ButtonText {
    const char* objectName;
    const char* text;    // the accessible name (and the switcher's label)
    const char* toolTip; // nullptr: the accessible name
};

constexpr ButtonText kPanelButtons[] = {
    {"selectionConfirm", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Im Editor öffnen"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Im Editor öffnen (Enter)")},
    {"selectionCopy", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "In die Zwischenablage kopieren"),
     nullptr},
    {"selectionManualScroll", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Manuelle Scrollaufnahme"),
     nullptr},
    {"selectionVideo", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Video aufnehmen"), nullptr},
    {"selectionReselect", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Neu wählen"), nullptr},
    {"selectionCancel", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Abbrechen"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Abbrechen (Esc)")},
};

// By SelectionTarget.
constexpr ButtonText kTargetButtons[] = {
    {"captureTargetWindow", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Fenster"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Das gesamte Fenster auswählen")},
    {"captureTargetBrowser", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Browser ohne Tabs"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                       "Adressleiste und Webseiteninhalt ohne Tableiste auswählen")},
    {"captureTargetWebPage", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Webseite"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                       "Sichtbaren Webseiteninhalt ohne Browserleisten auswählen")},
    {"captureTargetElement", QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Element"),
     QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "Bereich unter dem Mauszeiger automatisch erkennen")},
};

} // namespace

QWidget* CaptureSelectionSurface::confirmationPanel()
{
    if (m_confirmationPanel)
        return m_confirmationPanel;
    m_confirmationPanel = new QWidget(this);
    m_confirmationPanel->setObjectName(QStringLiteral("captureConfirmationPanel"));
    m_confirmationPanel->setCursor(Qt::ArrowCursor);
    auto* column = new QVBoxLayout(m_confirmationPanel);
    column->setContentsMargins(5, 5, 5, 4);
    column->setSpacing(3);
    m_sizeLabel = new QLabel(m_confirmationPanel);
    m_sizeLabel->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (int kind = 0; kind < int(std::size(kPanelButtons)); ++kind) {
        const ButtonText& text = kPanelButtons[kind];
        auto* button = new QPushButton(m_confirmationPanel);
        button->setObjectName(QLatin1String(text.objectName));
        button->setAccessibleName(surfaceText(text.text));
        button->setToolTip(surfaceText(text.toolTip ? text.toolTip : text.text));
        button->setIconSize(QSize(26, 26));
        button->setMaximumWidth(46);
        button->setFixedHeight(42);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button, 1);
        m_panelButtons.append(button);
        connect(button, &QPushButton::clicked, this, [this, kind] {
            if (!isLive())
                return;
            switch (ConfirmationIconKind(kind)) {
            case Editor:
                m_overlay->confirmSelection(CaptureDestination::Editor);
                break;
            case Clipboard:
                m_overlay->confirmSelection(CaptureDestination::Clipboard);
                break;
            case ManualScroll:
                m_overlay->confirmManualScroll();
                break;
            case Video:
                m_overlay->confirmVideo();
                break;
            case Reselect:
                m_overlay->reselect();
                break;
            case Cancel:
                m_overlay->cancel();
                break;
            }
        });
    }
    column->addLayout(row);
    column->addWidget(m_sizeLabel);
    m_confirmationPanel->hide();
    return m_confirmationPanel;
}

QWidget* CaptureSelectionSurface::targetSwitcher()
{
    if (m_targetSwitcher)
        return m_targetSwitcher;
    m_targetSwitcher = new QWidget(this);
    m_targetSwitcher->setObjectName(QStringLiteral("captureTargetSwitcher"));
    m_targetSwitcher->setCursor(Qt::ArrowCursor);
    auto* row = new QHBoxLayout(m_targetSwitcher);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(4);
    for (int index = 0; index < int(std::size(kTargetButtons)); ++index) {
        const ButtonText& text = kTargetButtons[index];
        auto* button = new QPushButton(surfaceText(text.text), m_targetSwitcher);
        button->setCheckable(true);
        button->setObjectName(QLatin1String(text.objectName));
        button->setAccessibleName(surfaceText(text.text));
        button->setToolTip(surfaceText(text.toolTip));
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button, 0);
        m_targetButtons.append(button);
        connect(button, &QPushButton::clicked, this, [this, index] {
            if (isLive())
                m_overlay->chooseTarget(*this, index);
        });
    }
    m_targetSwitcher->hide();
    return m_targetSwitcher;
}

QSize CaptureSelectionSurface::switcherSizeHint()
{
    return targetSwitcher()->sizeHint();
}

QString CaptureSelectionSurface::switcherWindowId() const
{
    return m_switcherWindowId;
}

void CaptureSelectionSurface::refreshControls()
{
    const CaptureSelectionState& s = m_overlay->state();
    const bool live = isLive();
    const QRectF screenArea(m_screenGeometry);
    const QRectF local(rect());

    // Each widget shows on the one screen that holds its centre.
    const QRectF switcher = live ? m_overlay->targetSwitcherRect() : QRectF();
    if (!switcher.isNull() && screenArea.contains(switcher.center())) {
        targetSwitcher()->setGeometry(mapRect(switcher, screenArea, local).toAlignedRect());
        m_switcherWindowId = s.hoveredWindowId;
        const int checked = m_overlay->isTargetAvailable(s.target) ? int(s.target) : int(SelectionTarget::Window);
        for (int i = 0; i < m_targetButtons.size(); ++i) {
            QPushButton* button = m_targetButtons.at(i);
            button->setChecked(i == checked);
            button->setEnabled(!s.interactionSuspended && s.surfacesExposed
                               && m_overlay->isTargetAvailable(SelectionTarget(i)));
        }
        m_targetSwitcher->show();
        m_targetSwitcher->raise();
    } else {
        m_switcherWindowId.clear();
        if (m_targetSwitcher)
            m_targetSwitcher->hide();
    }

    const QRectF panel = live && s.selectionPending ? m_overlay->confirmationPanelRect() : QRectF();
    const bool panelVisible = !panel.isNull() && screenArea.contains(panel.center());
    refreshPointerShape();
    if (!panelVisible) {
        if (m_confirmationPanel)
            m_confirmationPanel->hide();
        return;
    }
    confirmationPanel()->setGeometry(mapRect(panel, screenArea, local).toAlignedRect());
    const QSize pixels = m_overlay->selectedPixelSize();
    m_sizeLabel->setText(surfaceText(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface", "%1 × %2 Pixel"))
                             .arg(pixels.width())
                             .arg(pixels.height()));
    for (int kind = 0; kind < m_panelButtons.size(); ++kind) {
        QPushButton* button = m_panelButtons.at(kind);
        bool enabled = !s.interactionSuspended;
        if (kind == ManualScroll) {
            button->setVisible(s.manualScrollAvailable);
            enabled = enabled && s.manualScrollAvailable;
        } else if (kind == Video) {
            enabled = enabled && s.videoAvailable;
            if (s.videoAvailable)
                button->setToolTip(surfaceText(kPanelButtons[Video].text));
            else if (!s.videoUnavailableReason.isEmpty())
                button->setToolTip(s.videoUnavailableReason);
            else
                button->setToolTip(surfaceText(QT_TRANSLATE_NOOP("orvanthelix::CaptureSelectionSurface",
                                                                  "Videoaufnahme ist nicht verfügbar")));
        } else if (kind == Cancel) {
            enabled = true; // cancelling works even while suspended
        }
        button->setEnabled(enabled);
    }
    m_confirmationPanel->show();
    m_confirmationPanel->raise();
}

void CaptureSelectionSurface::refreshPointerShape()
{
    const CaptureSelectionState& s = m_overlay->state();
    Qt::CursorShape shape = Qt::BlankCursor;
    if (s.selectionPending) {
        switch (s.cursorKnown ? m_overlay->handleAt(s.cursorPosition) : -1) {
        case 8:
            shape = Qt::SizeAllCursor;
            break;
        case 0:
        case 4:
            shape = Qt::SizeFDiagCursor;
            break;
        case 2:
        case 6:
            shape = Qt::SizeBDiagCursor;
            break;
        case 1:
        case 5:
            shape = Qt::SizeVerCursor;
            break;
        case 3:
        case 7:
            shape = Qt::SizeHorCursor;
            break;
        default:
            shape = Qt::ArrowCursor;
            break;
        }
    }
    if (cursor().shape() != shape)
        setCursor(shape);
}

} // namespace orvanthelix
