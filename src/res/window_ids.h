/* Control ids of the start and license dialogs, shared by the resource script and the code. */
#pragma once

#define IDI_APP 100
#define IDB_APP 101

/* STARTDLG */
#define IDC_START_FOLDER 101
#define IDC_START_BROWSE 102
#define IDC_START_TEXT 103
#define IDC_START_PROGRESS 104
#define IDC_START_PICTURE 105

/* LICENSEDLG */
#define IDC_LICENSE_TEXT 101
#define IDC_LICENSE_PICTURE 102
