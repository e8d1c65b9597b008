#pragma once

#include <QDialog>

namespace orvanthelix {

// The window-modal "Über Orvanthelix" box: the logo, the program's name,
// version, provider and web site, what it does and the rights notice, in the
// colours of the theme current when it opens. It deletes itself when closed.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent);
};

} // namespace orvanthelix
