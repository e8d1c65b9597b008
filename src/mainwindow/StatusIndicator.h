#pragma once

class QLabel;
class QString;

namespace orvanthelix {

// Shows text behind a coloured dot: green when ok, grey otherwise, in the
// shades of the current theme. The text is shown as plain text (escaped)
// and becomes the label's accessible name; an empty text empties the label.
void setStatusIndicator(QLabel* label, bool ok, const QString& text);

} // namespace orvanthelix
