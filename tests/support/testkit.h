// Helpers shared by every test suite.
#pragma once

#include <string>

// Folder of committed fixtures (tests/data) and of files tests write.
std::string testDataPath(const std::string &name);
std::string testOutPath(const std::string &name);

// A fresh empty folder under the test output folder, named after the test.
std::string testTempDir(const std::string &name);

// Reads a whole file; empty on failure.
std::string testReadFile(const std::string &path);
int testWriteFile(const std::string &path, const std::string &bytes);

// A test that deliberately keeps blocks (allocator report tests) suspends the
// per-test leak check while it runs.
void testkitSuspendLeakCheck(int on);
int testkitLeakCheckSuspended();
