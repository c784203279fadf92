#pragma once

class wxStaticText;
class wxTextCtrl;

// What a screen reader needs to say a field by its label. The window places
// its controls by hand, so nothing in the toolkit ties a label to its field.
namespace velinfo::labels {

// Called once per field, after both controls exist.
void TieToField(wxStaticText& label, wxTextCtrl& field);

// Before an exit that skips the usual clean-up (a worker still waits on a
// dead share): what the screen readers' bridge would remove at exit, it
// removes now.
void ReleaseBeforeQuickExit();

}  // namespace velinfo::labels
