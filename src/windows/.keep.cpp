// Keeps the library target valid while the folder has no sources of its own.
