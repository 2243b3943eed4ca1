#pragma once

// Replaces the address through which this executable calls an imported
// function (its import address table entry) and returns the original, or
// null when the executable does not import it. Calls from system DLLs are not
// affected: only the program's own calls are seen.
void* PatchImport(const char* dllName, const char* functionName, void* replacement);
