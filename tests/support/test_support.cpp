/*
 * Runs programs and captures their output, hashes and transfers files, and holds the map, random
 * stream and terrain fields that a test program shares. A program is started by spawn_capturing
 * and collected by finish_capturing, with the same two paths given to both. The shared objects are
 * built on first use and keep their contents from one test to the next, so a test has to generate
 * or clear what it relies on. generate_test_map fills the shared map, which write_test_map then
 * saves.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "generator/run.h"
#include "zorv/generator.hpp"

extern char** environ;

int spawn_capturing(const std::string& program, const std::vector<std::string>& words, const std::string& out_path,
                    const std::string& err_path) {
  std::vector<std::string> argv_words{program};
  argv_words.insert(argv_words.end(), words.begin(), words.end());
  // These pointers refer into argv_words, so that vector must be complete before they are taken
  // and must outlive the spawn call. The null pointer ends the list.
  std::vector<char*> argv;
  for (std::string& word : argv_words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, so any nonzero result means no
  // process.
  return failed ? -1 : pid;
}

int wait_for_status(int pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A process ended by signal 9 gives 137, as a shell would report it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ProgramRun finish_capturing(int pid, const std::string& out_path, const std::string& err_path) {
  ProgramRun run;
  // Waiting comes first: until the process has ended, its files may be incomplete.
  run.status = wait_for_status(pid);
  run.out = read_text(out_path);
  run.err = read_text(err_path);
  return run;
}

namespace {

std::string hex_of(const unsigned char* digest, unsigned int length) {
  std::string hex;
  // Room for two digits and the terminating null; byte 10 becomes "0a".
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

}  // namespace

std::string sha256_of_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually falls short and ends the loop, but gcount still reports its bytes, so
    // the tail is hashed: 70000 bytes go in as 65536 and then 4464.
    EVP_DigestUpdate(ctx, buffer.data(), static_cast<size_t>(in.gcount()));
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(ctx, digest, &length);
  EVP_MD_CTX_free(ctx);
  return hex_of(digest, length);
}

std::string sha256_of_bytes(const uint8_t* data, size_t size) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data, size, digest, &length, EVP_sha256(), nullptr);
  return hex_of(digest, length);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text is flushed before the
// function returns.
void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Directory iteration has no set order, so sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

long long file_size(const std::string& path) {
  // Passing an error_code turns a missing file into -1 instead of an exception.
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<long long>(size);
}

zorv::Map& test_map() {
  static zorv::Map map;
  return map;
}

zorv::Random& test_stream() {
  static zorv::Random stream;
  return stream;
}

zorv::TerrainFields& test_fields() {
  // The const covers the handle only; callers get modifiable fields, made once per program.
  static const auto fields = zorv::make_terrain_fields();
  return *fields;
}

void generate_test_map(uint32_t seed, bool start_regions) {
  // Reseeding first makes the map independent of draws made by earlier tests.
  test_stream().rand_seed(seed);
  zorv::Options options;
  options.start_regions = start_regions;
  zorv::generate_map(test_map(), test_stream(), test_fields(), options);
}

bool write_test_map(const std::string& path, int* reason) {
  const std::error_code error = zorv::write_vxl(test_map(), path);
  if (reason) *reason = error.value();
  return !error;
}

void clear_map() { test_map().clear(); }

std::string case_name(std::string_view description) {
  std::string name;
  // The cast matters because isalnum is undefined for negative char values. Different descriptions
  // can give the same name: "a-b" and "a b" both become "a_b".
  for (const char c : description) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorv-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) std::abort();
  path_ = name.data();
}

TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}
