// Keeps the library targets valid while a folder has no sources of its own. (Edited when ui/ came: a change
// here makes build folders configured before then run moc over the new headers.)
