#pragma once

class wxTextCtrl;
class wxTopLevelWindow;

// What each toolkit needs so that the fixed layout shows every text whole,
// and the window looks like its platform's own.
namespace velinfo::look {

// Called once, on the frame, before the first control is created: its
// background and its icon.
void Prepare(wxTopLevelWindow& frame);

// Height a single-line field needs to show its text whole.
int FieldHeight(const wxTextCtrl& field);

// True where labels draw their text at the top of their box while fields
// centre theirs, so labels must be centred on the fields by hand.
bool CentreLabels();

}  // namespace velinfo::look
