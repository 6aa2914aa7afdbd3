// A new project file: the store creates the file with its two fixed entries (kind 0, the project type
// "Brivola 2.0", and kind 1) and calls the record writer installed here, which fills them: the project data
// preset from the program options (planner lines, today's date when InitDate is set) and the project
// options (the defaults, then the default settings file named in the program options), each written in a
// store step of its own. The store then compacts the file, so that it holds the header, one full block with
// the two entries and the data blob at offset 324 followed by the options blob.
#pragma once

class TDataModuleForm;

// Writes the records of the two fixed entries of a new project into store.
void WriteNewProjectRecords(TDataModuleForm& store);
// Makes WriteNewProjectRecords the writer of every project store created with the new-project flag (the
// shell calls it once at start-up).
void InstallNewProjectRecordWriter();
