#pragma once

class CliRun;

// The routines of voldex-cli's commands, one file each, named in the command table. Each returns
// the command's exit status and throws UsageError or Failure for what it refuses.
int addCommand(CliRun &run);
int addImagesCommand(CliRun &run);
int updateCommand(CliRun &run);
int deleteCommand(CliRun &run);
int disksCommand(CliRun &run);
int filesCommand(CliRun &run);
int entriesCommand(CliRun &run);
int searchCommand(CliRun &run);
int duplicatesCommand(CliRun &run);
int statsCommand(CliRun &run);
int checkCommand(CliRun &run);
int compactCommand(CliRun &run);
int exportCommand(CliRun &run);
int copyCommand(CliRun &run);
