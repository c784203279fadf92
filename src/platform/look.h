#pragma once

class wxTextCtrl;

// What each toolkit needs so that the fixed layout shows every text whole.
namespace velinfo::look {

// Called once, before the first control is created.
void Prepare();

// Height a single-line field needs to show its text whole.
int FieldHeight(const wxTextCtrl& field);

// True where labels draw their text at the top of their box while fields
// centre theirs, so labels must be centred on the fields by hand.
bool CentreLabels();

}  // namespace velinfo::look
