#pragma once

class NameForm;

/**
 * Connects every menu entry, hook and window of the program to the main window. Called once, before the
 * start-up runs, so that this file is where one reads how the program is put together.
 */
void wireProgram(NameForm& form);

/** The services that exist before any window: the message windows, the hourglass and the tester simulator. */
void installProgramServices();
