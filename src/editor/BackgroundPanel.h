#pragma once

#include "document/BackgroundStyle.h"

#include <QList>
#include <QFutureWatcher>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QJsonArray;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace orvanthelix {

class BackgroundPrompts;
struct PictureFile;
class Document;
class SwatchButton;
class TransientErrorLabel;
struct BackgroundIntegerKey;

// The side panel that lays the document's picture on a styled background and
// keeps named presets. Every finished change is one Document::setBackground
// step. While one of the number sliders is dragged the document stays as it
// is: the panel sends the style it would produce as previewRequested and
// commits it once when the drag ends; every way out of a preview emits
// previewFinished exactly once.
class BackgroundPanel : public QWidget {
    Q_OBJECT

public:
    // An empty presetFile means the user's shared preset file. The document
    // should outlive the panel; a deferred commit notices when it did not.
    explicit BackgroundPanel(Document& document, QWidget* parent = nullptr, QString presetFile = QString());
    ~BackgroundPanel() override;

    // Commits a pending slider preview. False while interaction is blocked or
    // when the document refuses the previewed style; callers then abandon
    // the action they were about to take.
    bool commitPendingPreview();

    // While blocked (the host is busy) every edit, dialog and preset
    // operation is refused and the controls show the document's state.
    void setInteractionBlocked(bool blocked);
    bool isInteractionBlocked() const { return m_interactionBlocked; }

    // For a host that scrolls the panel itself: the contents move out of the
    // panel's own scroll area, which goes.
    void useParentScrolling();

    // Replaces the dialogs the panel asks (colour, image file, preset name).
    void setPrompts(std::unique_ptr<BackgroundPrompts> prompts);

    // The one path of every discrete edit: change is applied to a copy of the
    // document's background, which then becomes one undo step.
    void applyStyleChange(const std::function<void(BackgroundStyle&)>& change);
    // Starts reading the picture behind the capture (a PNG or JPEG within the
    // document's limits) off the interface thread; it is applied when read,
    // unless the document was replaced meanwhile. False when refused at once.
    bool loadBackgroundImage(const QString& path);
    // Shows the document's current background in every control.
    void syncControls();

    void reloadPresetList();
    bool applyPreset(const QString& name);
    bool savePreset(const QString& name);
    bool deletePreset(const QString& name);

    // Puts text into the error label (an empty text clears it); true when
    // the text was empty.
    bool showError(const QString& text);

    QString presetFile() const { return m_presetFile; }
    QString currentPresetName() const { return m_currentPresetName; }

Q_SIGNALS:
    void previewRequested(const orvanthelix::BackgroundStyle& style);
    void previewFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct NumberRow {
        QSlider* slider;
        QSpinBox* spinBox;
        int BackgroundStyle::*field;
    };

    void buildControls();
    QLabel* addSectionLabel(QVBoxLayout* layout, const QString& text);
    void addNumber(QVBoxLayout* layout, const QString& label, const char* objectName, const BackgroundIntegerKey& range,
        const QString& suffix, int BackgroundStyle::*field, const QString& toolTip);
    // A caption and a spin box on one line that sets field, within range.
    QSpinBox* addValueBox(QBoxLayout* layout, const QString& label, const QString& objectName,
        int BackgroundStyle::*field, const BackgroundIntegerKey& range, const QString& suffix, int width,
        const QString& toolTip);
    void refreshTheme();
    void fillPresetBox(const QJsonArray& presets);
    void syncPresetBox();

    bool documentAlive() const { return !m_documentGuard.isNull(); }
    bool hasBaseImage() const;
    bool editsRefused() const;
    bool setDocumentBackground(const BackgroundStyle& style);
    void applyNumber(int BackgroundStyle::*field, int value);
    void applySolidColor(const QColor& color);
    bool applyBackgroundPicture(const PictureFile& picture);
    void documentChanged();

    void sliderPressed(std::size_t row);
    void sliderValueChanged(std::size_t row, int value);
    void sliderReleased(std::size_t row);
    void cancelPendingPreview();
    void dropPreview();
    void scheduleDeferredCommit();
    void showRowValue(const NumberRow& row, int value, bool includeSpinBox);

    void chooseCustomColor();
    void chooseBackgroundImage();
    void askPresetName();

    Document& m_document;
    QPointer<Document> m_documentGuard;
    std::unique_ptr<BackgroundPrompts> m_prompts;

    QString m_presetFile;
    QString m_currentPresetName;
    std::optional<BackgroundStyle> m_appliedPresetStyle;

    bool m_interactionBlocked = false;
    QFutureWatcher<PictureFile>* m_backgroundLoad = nullptr; // while a picture is read
    std::optional<BackgroundStyle> m_previewStyle;
    QSlider* m_previewSlider = nullptr;
    QSlider* m_ignoredSlider = nullptr;
    quint64 m_previewGeneration = 0;
    bool m_deferredCommitPending = false;
    bool m_refreshingTheme = false;

    std::vector<NumberRow> m_numberRows;
    QWidget* m_contents = nullptr;
    QWidget* m_settingsGroup = nullptr;
    QComboBox* m_presetBox = nullptr;
    QToolButton* m_savePresetButton = nullptr;
    QToolButton* m_removePresetButton = nullptr;
    QPushButton* m_noneButton = nullptr;
    QList<SwatchButton*> m_gradientTiles;
    QList<QToolButton*> m_colorSwatches;
    QToolButton* m_transparentSwatch = nullptr;
    QToolButton* m_customColorSwatch = nullptr;
    QPushButton* m_imageButton = nullptr;
    QCheckBox* m_imageBlurBox = nullptr;
    QPushButton* m_captureBlurButton = nullptr;
    QSpinBox* m_offsetX = nullptr;
    QSpinBox* m_offsetY = nullptr;
    QToolButton* m_centerHorizontal = nullptr;
    QToolButton* m_centerVertical = nullptr;
    QList<QToolButton*> m_alignmentButtons;
    QComboBox* m_ratioBox = nullptr;
    TransientErrorLabel* m_errorLabel = nullptr;
};

} // namespace orvanthelix
