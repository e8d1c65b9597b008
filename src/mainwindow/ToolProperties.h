#pragma once

#include "mainwindow/PropertyControls.h"
#include "mainwindow/ToolStyle.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class QCheckBox;
class QFormLayout;
class QLabel;
class QMainWindow;
class QWidget;

namespace orvanthelix {

class Document;
class EditorActions;
class EditorView;
class VideoEditor;
struct Annotation;
struct StyleChange;

// The chosen drawing tool, its stored style and the properties dock that
// shows and changes it: the dock's rows built once, brought in line with the
// selected object or the chosen tool's stored style, that style handed to the
// canvas for new objects, the one path every style change takes (to the
// selected object, to every object that has the property, and to the stored
// tool defaults), the arrow, arrangement and colour controls, and the check
// marks of the tool actions.
class ToolProperties : public QObject {
    Q_OBJECT

public:
    class Host {
    public:
        virtual bool isBusy() const = 0;
        // Busy with the editor locked (not kept usable during a capture).
        virtual bool isEditingBlocked() const = 0;
        virtual bool isArchiveViewActive() const = 0;
        virtual bool isVideoMode() const = 0;
        // The video section open in the tools strip; -1 for none.
        virtual int videoToolSection() const = 0;
        virtual bool isBackgroundMode() const = 0;
        virtual void setBackgroundMode(bool on) = 0;
        virtual void updateSidePanels() = 0;
        // From the end of the restored settings on, tool changes are stored.
        virtual bool areSettingsRestored() const = 0;
        virtual QColor chooseColor(const QString& title, const QColor& initial, bool showAlpha) = 0;
        // The embedded video editor while the window shows the video page
        // (its canvas and overlays are then the ones edited); else null.
        virtual VideoEditor* activeVideoEditor() const = 0;

    protected:
        ~Host() = default;
    };

    ToolProperties(Host& host, Document& document, EditorView& canvas, EditorActions& actions, QObject* parent);

    // The dock with its rows, docked on the right of window.
    void createPropertiesDock(QMainWindow& window);
    QWidget* panel() const { return m_panel; }
    QLabel* heading() const { return m_heading; }
    // The capture and clipboard options, built with the dock's rows.
    QCheckBox* hideDuringCaptureCheck() const { return m_hideDuringCaptureCheck; }
    QCheckBox* autoClipboardCheck() const { return m_autoClipboardCheck; }

    // The tool the user chose (EditorView::Tool).
    int chosenTool() const { return m_chosenTool; }
    void chooseTool(int tool);
    void followCanvasTool(int tool);
    // The stored tool, as far as the canvas takes it.
    void restoreChosenTool();
    void checkToolActions(int tool);
    void syncToolActionChecks();
    void rememberStepSize(double diameter, double fontSize);
    // A video section action: opens section on the video page; elsewhere,
    // or while busy, the strip only returns to the real state.
    void chooseVideoSection(int section);
    // The video editor's canvas reports its tool, step sizes and picked
    // colours here as the window's own canvas does.
    void connectVideoCanvas(EditorView& canvas);

    void refreshPropertiesPanel();
    void syncArrowControls(const Annotation* selected);
    void updateObjectArrangeControls();
    void applyPaletteColor(const QColor& color);

private:
    // The canvas and document edited now: the video editor's in video mode.
    EditorView* activeCanvas() const;
    Document& activeDocument() const;
    // In video mode: a video is open and the editor is neither loading nor
    // exporting. In image mode: the document has an image.
    bool hasEditableContent() const;
    void followVideoCanvasTool(int tool);
    // Gives the tool to the active canvas (through the video editor on the
    // video page, which keeps its own tool state).
    void giveCanvasTool(int tool);
    // Runs command on the canvas unless the window is busy.
    void onCanvasUnlessBusy(const std::function<void(EditorView&)>& command);

    bool convertSelectedConcealment(int tool);
    void storeChosenTool() const;

    void updatePropertySections(const Annotation* selected);
    void syncToolSpecificControls(const Annotation* selected);
    void syncTextControls();
    void syncColorPalette();
    void loadToolStyle();
    void addObjectRows(QFormLayout* form);
    void addToolRows(QFormLayout* form);
    void addColorRows(QFormLayout* form);
    void addStyleRows(QFormLayout* form);

    void changeStyle(const StyleChange& change);
    void changeArrowStyle(const StyleChange& change);
    void changeShapeAppearance(int index);
    void changeColorTarget();
    void changeColor(const QColor& color, bool fill);
    void chooseCustomColor(bool fill);
    void chooseLabelBackgroundColor();

    Host& m_host;
    Document& m_document;
    EditorView& m_canvas;
    EditorActions* m_actions;
    QWidget* m_panel = nullptr;
    QLabel* m_heading = nullptr;
    QCheckBox* m_hideDuringCaptureCheck = nullptr;
    QCheckBox* m_autoClipboardCheck = nullptr;
    PropertyControls m_controls;
    int m_chosenTool = 0;
    ToolStyle m_toolStyle;
    // The tool whose style the dock shows, and whether that is an image
    // object's (updatePropertySections decides both).
    int m_styleTool = 0;
    bool m_imageObjectSelected = false;
};

} // namespace orvanthelix
