#pragma once

// The program's start-up once the framework has started, up to the message
// loop: the class registrations and the single-instance guard's unit, then
// the application's initialisation, its title, the keypad window (the main
// window; a second copy ends while it is built) and the hidden About window.
void startVoxaline();
