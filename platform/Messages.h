#pragma once

// The program's lines on stderr go through Qt's logging, each in a category
// of the program's own ("voxaline.channel", "voxaline.commandline", …), so
// that QT_LOGGING_RULES turns them off and on ("voxaline.*.warning=false").
//
// Installs the handler that writes them as the program always has, one line
// "voxaline: TEXT" each; Qt's own messages go on as Qt writes them, and a
// QT_MESSAGE_PATTERN, when set, shapes every line.
void installProgramMessageHandler();
