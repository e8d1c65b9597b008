#pragma once

#include "video/recording/RecordingChoices.h"
#include "video/recording/VideoRecordingRecords.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QToolButton;

namespace orvanthelix {

// The dark box beside the region on the options surface: which sources and
// effects are active when the video opens in the editor, their devices, what
// will be recorded, and the record and cancel buttons. It reports the user's
// choices; the panel keeps and remembers them.
class RecordingOptionsBox : public QWidget {
    Q_OBJECT

public:
    RecordingOptionsBox(int screenWidth, QWidget* parent);

    // Applies the capabilities and the chosen options to the controls;
    // recordAllowed says whether the panel's phase lets a recording be set up.
    void refresh(const VideoRecordingCapabilities& capabilities, const VideoRecordingOptions& options,
                 bool recordAllowed);
    // base with the six switches true exactly where their control is enabled
    // and checked, and the devices of the current combo entries.
    VideoRecordingOptions collect(const VideoRecordingOptions& base) const;
    // Shows a problem in the status line, in the warning colour.
    void showStatusError(const QString& message);

Q_SIGNALS:
    void cancelClicked();
    void recordClicked();
    void sourceToggled(RecordingSource source, bool on);
    void deviceChosen(RecordingSource source, const QString& deviceId);

private:
    struct FeatureRow {
        QToolButton* button = nullptr;
        QComboBox* combo = nullptr; // none for the cursor
    };

    FeatureRow addFeatureRow(QGridLayout* grid, int row, int column, RecordingSource source, const QString& name,
                             const QString& caption, int iconIndex, const QString& help);
    QCheckBox* addEffectBox(QGridLayout* grid, int column, RecordingSource source, const QString& name,
                            const QString& caption, const QString& tooltip);
    void updateFeatureRow(const FeatureRow& row, bool capability, const QList<RecordingDevice>& devices, bool chosen,
                          const QString& deviceId);
    void updateSourceNotice();

    FeatureRow m_cursor;
    FeatureRow m_systemAudio;
    FeatureRow m_webcam;
    FeatureRow m_microphone;
    QCheckBox* m_clickHighlight = nullptr;
    QCheckBox* m_shortcutOverlay = nullptr;
    QLabel* m_sourceNotice = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_record = nullptr;
    QLabel* m_hint = nullptr;
    bool m_separateCursor = false;
};

} // namespace orvanthelix
