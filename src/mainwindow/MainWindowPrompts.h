#pragma once

namespace orvanthelix {

// The modal questions and dialogs of the editor window. The window asks only
// through this interface, so tests install their own answers; by default it
// answers with Qt's dialogs. Each flow that asks something adds its question
// here, taking the window as the dialog's parent.
class MainWindowPrompts {
public:
    virtual ~MainWindowPrompts() = default;
};

// Qt's dialogs.
class DialogMainWindowPrompts : public MainWindowPrompts {
};

} // namespace orvanthelix
