#pragma once

class QFormLayout;
class QWidget;

namespace orvanthelix {

// The form helpers of the editor window and the dialogs that share its look.

// Gives a form the program's look: labels left and vertically centred, the
// form at the top left, fields growing. Each field of a row with a label
// widget is wrapped by wrapFormField; sliders and composite fields with a
// layout of their own stay as they are, key sequence edits are wrapped all
// the same. A null layout or one without a parent widget is left alone.
void alignFormLayout(QFormLayout* layout);

// Replaces field in its form by a container named after the field plus
// "Row" (with the property "settingsFieldContainer") that keeps it
// right-aligned and is hidden exactly when the field was. Returns the
// container, or null when field is not in the form.
QWidget* wrapFormField(QFormLayout* layout, QWidget* field);

// The widget that stands for field's row in its form: the container
// wrapFormField made for it, else the field itself (null stays null).
QWidget* formFieldRow(QWidget* field);

// A plain row of controls: a widget of that name with a horizontal layout,
// no margins and a spacing of 6.
QWidget* makeControlRow(QWidget* parent, const char* objectName);

} // namespace orvanthelix
