#pragma once

class QAbstractButton;
class QAction;
class QObject;
class QString;

namespace orvanthelix {

// Controls whose feature the program does not offer yet. Such a control is
// disabled and says so: its tips name it, followed by "(noch nicht
// verfügbar)", in place of the help that would promise the feature. Offering
// the feature later means dropping the one call that marked the control.

// what, without "&", followed by " (noch nicht verfügbar)".
QString notYetAvailableTip(const QString& what);

// Disables action for good and gives it the tips above (for its text);
// decorated actions keep them through every later refresh of their tips.
void markNotYetAvailable(QAction* action);
// The same for a button without an action; what names the control.
void markNotYetAvailable(QAbstractButton* button, const QString& what);

// Whether control was marked by markNotYetAvailable; whoever enables
// controls in bulk leaves such a control disabled.
bool isNotYetAvailable(const QObject* control);

} // namespace orvanthelix
