// The destination bits and the messages between the menus, dialogs, panels,
// editors and the controller: each message is a destination mask and the
// method name its receivers answer (matched exactly, case included).
#pragma once
#include <vector>

namespace kestrel {

struct IDECMessage {
  int mask;
  const char* method;
};

namespace IDECMessages {

inline constexpr int DEST_CONTROLLER = 0;
inline constexpr int DEST_MAINFRAME = 1;
inline constexpr int DEST_WORKPANEL = 2;
inline constexpr int DEST_PROPPANEL = 4;
inline constexpr int DEST_PROJPANEL = 8;
inline constexpr int DEST_HELPPANEL = 16;
inline constexpr int DEST_ALL = 31;

inline constexpr IDECMessage MSG_COMMIT{DEST_WORKPANEL | DEST_PROPPANEL, "do_commit"};
inline constexpr IDECMessage MSG_SETSAVEPOINT{DEST_WORKPANEL, "SetSavePoint"};
inline constexpr IDECMessage MSG_CAN_REFRESH{DEST_WORKPANEL, "CanRefresh"};
inline constexpr IDECMessage MSG_CAN_UNDO{DEST_WORKPANEL, "CanUndo"};
inline constexpr IDECMessage MSG_CAN_REDO{DEST_WORKPANEL, "CanRedo"};
inline constexpr IDECMessage MSG_CAN_CUT{DEST_WORKPANEL, "CanCut"};
inline constexpr IDECMessage MSG_CAN_COPY{DEST_WORKPANEL, "CanCopy"};
inline constexpr IDECMessage MSG_CAN_PASTE{DEST_WORKPANEL, "CanPaste"};
inline constexpr IDECMessage MSG_CAN_CLEAR{DEST_WORKPANEL, "CanClear"};
inline constexpr IDECMessage MSG_CAN_SELECT_ALL{DEST_WORKPANEL, "CanSelectAll"};
inline constexpr IDECMessage MSG_CAN_FIND_REPLACE{DEST_WORKPANEL, "CanFindReplace"};
inline constexpr IDECMessage MSG_CAN_FIND_NEXT{DEST_CONTROLLER, "CanFindNext"};
inline constexpr IDECMessage MSG_CAN_GOTO_LINE{DEST_WORKPANEL, "CanGotoLine"};
inline constexpr IDECMessage MSG_CAN_HORIZ_CENTER{DEST_WORKPANEL, "CanHorizCenter"};
inline constexpr IDECMessage MSG_CAN_VERT_CENTER{DEST_WORKPANEL, "CanVertCenter"};
inline constexpr IDECMessage MSG_CAN_CENTER{DEST_WORKPANEL, "CanCenterInForm"};
inline constexpr IDECMessage MSG_CAN_NUDGE{DEST_WORKPANEL, "CanNudge"};
inline constexpr IDECMessage MSG_CAN_BLOCK_COMMENT{DEST_WORKPANEL, "CanBlockComment"};
inline constexpr IDECMessage MSG_CAN_BLOCK_UNCOMMENT{DEST_WORKPANEL, "CanBlockUncomment"};
inline constexpr IDECMessage MSG_CAN_FORMAT_CODE{DEST_WORKPANEL, "CanFormatCode"};
inline constexpr IDECMessage MSG_REFRESH{DEST_WORKPANEL, "Refresh"};
inline constexpr IDECMessage MSG_UNDO{DEST_WORKPANEL, "Undo"};
inline constexpr IDECMessage MSG_REDO{DEST_WORKPANEL, "Redo"};
inline constexpr IDECMessage MSG_CUT{DEST_WORKPANEL, "Cut"};
inline constexpr IDECMessage MSG_COPY{DEST_WORKPANEL, "Copy"};
inline constexpr IDECMessage MSG_PASTE{DEST_WORKPANEL, "Paste"};
inline constexpr IDECMessage MSG_CLEAR{DEST_WORKPANEL, "Clear"};
inline constexpr IDECMessage MSG_SELECT_ALL{DEST_WORKPANEL, "SelectAll"};
inline constexpr IDECMessage MSG_GET_SELECTED_TEXT{DEST_WORKPANEL, "GetSelectedText"};
// Text positions of GetCurrentPos, GotoPos and GetLength are byte offsets
// into the view's UTF-8 text, as the code control counts them; a sender that
// holds a character index converts it first.
inline constexpr IDECMessage MSG_GET_CURRENT_POS{DEST_WORKPANEL, "GetCurrentPos"};
inline constexpr IDECMessage MSG_GOTO_POS{DEST_WORKPANEL, "GotoPos"};
inline constexpr IDECMessage MSG_GET_LENGTH{DEST_WORKPANEL, "GetLength"};
// Find: the dialog sends the request as named values (find, replace,
// match_case, whole_word, dir, scope, quiet). The controller hands the views
// "FindNext" and "ReplaceAll" straight through the work panel, and the
// dialog "Replace", each with the named argument "find_message" (the
// request); "FindNext" also with "find_start" ({pos, obj uuid, wrap}). A
// view whose FindNext passes the start calls the controller's
// find_passed_start().
inline constexpr IDECMessage MSG_FIND_REPLACE{DEST_CONTROLLER, "FindReplaceDialog"};
inline constexpr IDECMessage MSG_FIND_NEXT{DEST_CONTROLLER, "FindNext"};
inline constexpr IDECMessage MSG_FIND_REPLACE_ONE{DEST_WORKPANEL, "Replace"};
inline constexpr IDECMessage MSG_FIND_REPLACE_ALL{DEST_CONTROLLER, "ReplaceAll"};
inline constexpr IDECMessage MSG_GOTO_LINE{DEST_WORKPANEL, "GotoLineDialog"};
inline constexpr IDECMessage MSG_GOTO_TOP{DEST_WORKPANEL, "GotoTop"};
inline constexpr IDECMessage MSG_GOTO_BOTTOM{DEST_WORKPANEL, "GotoBottom"};
inline constexpr IDECMessage MSG_GOTO_FUNCTION{DEST_WORKPANEL, "GotoFunction"};
inline constexpr IDECMessage MSG_HORIZ_CENTER{DEST_WORKPANEL, "HorizCenter"};
inline constexpr IDECMessage MSG_VERT_CENTER{DEST_WORKPANEL, "VertCenter"};
inline constexpr IDECMessage MSG_CENTER{DEST_WORKPANEL, "CenterInForm"};
inline constexpr IDECMessage MSG_NUDGE_LEFT{DEST_WORKPANEL, "NudgeLeft"};
inline constexpr IDECMessage MSG_NUDGE_RIGHT{DEST_WORKPANEL, "NudgeRight"};
inline constexpr IDECMessage MSG_NUDGE_UP{DEST_WORKPANEL, "NudgeUp"};
inline constexpr IDECMessage MSG_NUDGE_DOWN{DEST_WORKPANEL, "NudgeDown"};
inline constexpr IDECMessage MSG_BLOCK_COMMENT{DEST_WORKPANEL, "BlockComment"};
inline constexpr IDECMessage MSG_BLOCK_UNCOMMENT{DEST_WORKPANEL, "BlockUncomment"};
inline constexpr IDECMessage MSG_FORMAT_CODE{DEST_WORKPANEL, "FormatCode"};
inline constexpr IDECMessage MSG_ZOOM{DEST_WORKPANEL, "Zoom"};
// Code views take the code settings again (font, size, theme, indent).
inline constexpr IDECMessage MSG_RESTYLE{DEST_WORKPANEL, "Restyle"};
inline constexpr IDECMessage MSG_SET_STATUS_TEXT{DEST_MAINFRAME, "SetStatusText"};
inline constexpr IDECMessage MSG_SET_HELP_TEXT{DEST_HELPPANEL, "SetHelpText"};

// Every message above, in table order.
const std::vector<IDECMessage>& All();

}  // namespace IDECMessages
}  // namespace kestrel
