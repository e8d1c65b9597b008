#pragma once

class QFormLayout;

namespace orvanthelix {

// Gives a form the program's look: labels left and vertically centred, the
// form at the top left, fields growing. Each field of a row with a label
// widget is wrapped in a container named after the field plus "Row" (with
// the property "settingsFieldContainer"), which keeps it right-aligned and
// is hidden exactly when the field was; sliders and composite fields with
// a layout of their own stay as they are, key sequence edits are wrapped
// all the same. A null layout or one without a parent widget is left alone.
void alignFormLayout(QFormLayout* layout);

} // namespace orvanthelix
