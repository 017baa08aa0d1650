// String-table ids used by the code. The texts are in res/messages.def.
#pragma once

enum MessageId : unsigned {
  MsgSelectFolder = 100,
  MsgExtracting = 101,
  MsgFileHeaderCorrupt = 104,
  MsgNoMemory = 107,
  MsgUnknownMethod = 108,
  MsgCannotOpen = 109,
  MsgCannotCreate = 110,
  MsgCannotCreateFolder = 111,
  MsgCrcEncrypted = 112,
  MsgCrcFailed = 113,
  MsgWrongPassword = 115,
  MsgWriteError = 116,
  MsgReadError = 117,
  MsgCloseError = 118,
  MsgUnknownFormat = 120,
  MsgClose = 125,
  MsgError = 126,
  MsgErrorsEncountered = 127,
  MsgBytes = 128,
  MsgModifiedOn = 129,
  MsgFolderNotAccessible = 130,
  MsgSomeNotCreated = 131,
  MsgSomeCorrupt = 132,
  MsgIntroFirst = 150,
  MsgIntroLast = 155,
  MsgArchiveCorrupt = 160,
  MsgDataCorrupt = 161,       // a member's data do not decode, or run past the declared size
  MsgArchiveEnded = 162,      // the archive ends inside the central directory
  MsgNothingToExtract = 163,  // an archive without members, or none of them reached extraction
  MsgNameCut = 164,
  MsgSeekError = 516,
  MsgEveryPasswordWrong = 835,  // no built-in text: every member begun (or none) had a wrong password
};
