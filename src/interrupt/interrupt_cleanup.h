// What an executable does when it is interrupted (SIGINT, SIGTERM, SIGHUP)
// while a file is being written: the hidden temporary file goes, and then the
// program dies of the signal as it would have anyway.
#pragma once

namespace zorv {

// Installs the handlers and the output's temporary-name hook; call once, early
// in main, before any thread is started. Signals the caller ignores (nohup)
// stay ignored.
void remove_temporary_files_on_interrupt();

}  // namespace zorv
