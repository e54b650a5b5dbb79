#pragma once
#include <chrono>
#include <string>
#include <vector>

// The clock's calendar syncs, each `program --sync` as a child of ours (see start_watched), one at a
// time. How each ended is learnt by looking, never by waiting: a sync that fails (status 1 or 2) leaves
// the first line it wrote on its standard error, in code page 437, for the clock to tell.
class SyncProcess {
 public:
  // Every request of a sync ends within seconds, so one that runs for minutes waits on something that
  // may never come (a password command's prompt): the next start stops it.
  static constexpr std::chrono::minutes longest_run{10};

  // `environment`: variables ("NAME=value") each sync gets besides the program's own environment.
  explicit SyncProcess(std::string program, std::vector<std::string> environment = {},
                       std::chrono::steady_clock::duration longest = longest_run)
      : program_(std::move(program)), environment_(std::move(environment)), longest_(longest) {}
  // A sync still running is left to end on its own, and init collects it.
  ~SyncProcess();
  SyncProcess(const SyncProcess&) = delete;
  SyncProcess& operator=(const SyncProcess&) = delete;

  // Starts a sync, unless the last one still runs: syncs that queue behind a slow server help nobody.
  // One that has run longer than `longest` is stopped (with the programs it started) and told as a
  // failure; a sync may be stopped anywhere, and the next goes on from where it was.
  void start();
  // Why the last sync to end failed, or could not be started; empty while it runs, when it succeeded,
  // and once told. The sync that ended is collected, so it never lingers as a zombie.
  std::string failure();

 private:
  void collect();
  void read_errors();
  void close_errors();

  std::string program_;
  std::vector<std::string> environment_;
  std::chrono::steady_clock::duration longest_;
  int pid_ = -1;
  std::chrono::steady_clock::time_point started_;
  bool stopped_ = false;
  int errors_ = -1;
  std::string first_line_;  // of its standard error, so far
  bool line_ended_ = false;
  std::string failure_;
};
