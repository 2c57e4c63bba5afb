#pragma once
// The question before unsaved changes are left behind: the skinned OK/Cancel box with operator
// text 145. True when the operator confirms with OK.
bool ConfirmUnsavedChanges();
