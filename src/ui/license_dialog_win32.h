// LICENSEDLG: the script's license text in an HTML view with Accept and Decline. A script without
// a license ends the dialog before it is ever seen.
#pragma once

// Runs the dialog modally without owner; true when accepted (or when there was nothing to accept).
bool run_license_dialog();
