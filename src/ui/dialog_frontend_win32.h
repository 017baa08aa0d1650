// The front end of the module itself: the information log, progress bar and message pump of the
// start dialog, its "Close" state after a fatal error, the prompts of the extraction, and the
// captions that the script's Title and License commands set. Installed after the actions.
#pragma once

void install_dialog_frontend();
