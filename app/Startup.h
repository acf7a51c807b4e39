#pragma once

// The program's start-up once the framework has started, up to the message
// loop: the class registrations and the single-instance guard's unit, then
// the application's initialisation, its title, the keypad window (the main
// window; a second copy ends while it is built) and the hidden About window.
void startVoxaline();

// For a start at login set to stay in the tray: the keypad is not shown
// while the tray, which may start after the program, takes the icon within
// a few seconds; if none does, it is shown then, as on any start.
void keepKeypadInTray();
