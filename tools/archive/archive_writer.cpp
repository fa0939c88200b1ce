/*
 * Lays out a whole archive in memory. File paths become a tree of Node values, and directories are
 * numbered breadth first. One pass over the directories fills three tables (name records, file
 * entries, directory records) and appends file contents to a data region, optionally LZ- and
 * Huffman-coded and XORed with a per-file key. The tables are joined into one block, optionally
 * compressed and XORed with the archive key. The output is the fixed-size header, then the data
 * region, then that block.
 */
#include "archive/archive_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "archive/archive_encoders.h"
#include "data/archive_format.h"
#include "data/archive_keys.h"

namespace {

// Nodes live in one vector and refer to each other by index, with node 0 the root; file points
// into the list given to BuildArchive.
struct Node {
  std::string name;  // in the archive's code page
  bool directory = true;
  int parent = -1;
  std::vector<int> children;
  const Game_ArchiveWriterFile* file = nullptr;
  uint64_t entryAddress = 0;      // in the file table
  uint64_t directoryAddress = 0;  // in the directory table (directories)
};

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
void Put64(std::vector<uint8_t>& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

// Both separators split and empty parts are dropped, so "a//b/" gives a and b.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Names are compared after FoldArchiveName, and only against children of the same kind. Two paths
// that fold alike therefore share one node, while a file and a directory of the same name get
// separate nodes.
int FindOrAddChild(std::vector<Node>& nodes, int parent, const std::string& name, bool directory,
                   uint32_t codePage) {
  std::string folded = FoldArchiveName(codePage, name);
  for (int child : nodes[parent].children) {
    if (nodes[child].directory == directory &&
        FoldArchiveName(codePage, nodes[child].name) == folded) {
      return child;
    }
  }
  Node node;
  node.name = name;
  node.directory = directory;
  node.parent = parent;
  nodes.push_back(node);
  int index = static_cast<int>(nodes.size()) - 1;
  nodes[parent].children.push_back(index);
  return index;
}

// Name record: units, parity, the padded search name, the stored name and its zero unit.
uint64_t AppendNameRecord(std::vector<uint8_t>& names, const std::string& name, uint32_t codePage) {
  uint64_t address = names.size();
  Game_ArchiveSearchName search = MakeArchiveSearchName(codePage, name);
  Put16(names, search.units);
  Put16(names, search.parity);
  names.insert(names.end(), search.bytes.begin(), search.bytes.end());
  names.insert(names.end(), name.begin(), name.end());
  int unit = CharUnitSize(codePage);
  names.insert(names.end(), static_cast<size_t>(unit > 0 ? unit : 1), 0);
  return address;
}

std::string SearchNameOf(const std::string& name, uint32_t codePage) {
  return FoldArchiveName(codePage, name);
}

// lzSize is the LZ output size and huffmanSize the size of the Huffman-coded part alone; each
// stays kArchiveNone when its step is skipped. With n 1 and 5000 bytes after LZ, ends is 1024, so
// the first and last 1024 bytes are coded together and the middle 2952 bytes follow uncoded.
std::vector<uint8_t> StoredForm(const Game_ArchiveWriterFile& file, uint8_t n, uint64_t& lzSize,
                                uint64_t& huffmanSize) {
  std::vector<uint8_t> x = file.data;
  lzSize = kArchiveNone;
  huffmanSize = kArchiveNone;
  if (file.lz) {
    x = EncodeArchiveLz(file.data);
    lzSize = x.size();
  }
  if (!file.huffman) return x;
  const size_t ends = size_t{n} * 1024;
  if (n == kArchiveHuffmanWhole || x.size() <= 2 * ends) {
    std::vector<uint8_t> stored = EncodeArchiveHuffman(x);
    huffmanSize = stored.size();
    return stored;
  }
  std::vector<uint8_t> coded(x.begin(), x.begin() + ends);
  coded.insert(coded.end(), x.end() - ends, x.end());
  std::vector<uint8_t> stored = EncodeArchiveHuffman(coded);
  huffmanSize = stored.size();
  stored.insert(stored.end(), x.begin() + ends, x.end() - ends);
  return stored;
}

}  // namespace

std::vector<uint8_t> BuildArchive(const std::vector<Game_ArchiveWriterFile>& files,
                                  const Game_ArchiveWriterOptions& options) {
  const uint32_t codePage = options.codePage;
  // An empty keyText falls back to the key material's default; a given one is cut to
  // kArchiveKeyStringMax.
  const std::string keyText = options.keyText.empty()
                                  ? CurrentArchiveKeyMaterial().DefaultKeyText()
                                  : options.keyText.substr(0, kArchiveKeyStringMax);
  std::vector<Node> nodes(1);  // the root
  for (const Game_ArchiveWriterFile& file : files) {
    std::vector<std::string> parts = SplitPath(file.path);
    // A path ending in a separator makes every part a directory, which gives an empty folder
    // entry.
    bool folderOnly = !file.path.empty() && (file.path.back() == '/' || file.path.back() == '\\');
    int at = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      bool directory = folderOnly || i + 1 < parts.size();
      at = FindOrAddChild(nodes, at, ArchiveTextFromUtf8(codePage, parts[i]), directory, codePage);
    }
    // The root check keeps an empty path from attaching a file to the root; when two paths are
    // duplicates, the later file wins.
    if (at != 0 && !nodes[at].directory) nodes[at].file = &file;
  }

  // Directories breadth first: each directory's entries lie together in the file table.
  std::vector<int> directories{0};
  // The vector grows while it is walked, so it ends as a breadth-first list, and d is each
  // directory's slot in the directory table.
  for (size_t d = 0; d < directories.size(); ++d) {
    nodes[directories[d]].directoryAddress = d * kArchiveDirectorySize;
    for (int child : nodes[directories[d]].children) {
      if (nodes[child].directory) directories.push_back(child);
    }
  }
  // Entry addresses follow the same order, so each directory's children are consecutive and its
  // record needs only the first address and a count.
  uint64_t entryAddress = 0;
  for (int d : directories) {
    for (int child : nodes[d].children) {
      nodes[child].entryAddress = entryAddress;
      entryAddress += kArchiveFileEntrySize;
    }
  }

  std::vector<uint8_t> names, entries, records, region;
  for (int d : directories) {
    const Node& dir = nodes[d];
    // A record holds the directory's own entry address (0 for the root), its parent's record
    // address or kArchiveNone, the child count and the first child's entry address.
    Put64(records, d == 0 ? 0 : dir.entryAddress);
    Put64(records, dir.parent < 0 ? kArchiveNone : nodes[dir.parent].directoryAddress);
    Put64(records, dir.children.size());
    Put64(records, dir.children.empty() ? 0 : nodes[dir.children.front()].entryAddress);
    for (int c : dir.children) {
      const Node& node = nodes[c];
      uint64_t nameAddress = AppendNameRecord(names, node.name, codePage);
      // A directory's entry points at its record in the directory table, not into the data region.
      uint64_t dataAddress = node.directoryAddress, dataSize = 0;
      uint64_t lzSize = kArchiveNone, huffmanSize = kArchiveNone;
      const Game_ArchiveWriterFile* file = node.file;
      if (!node.directory && file) {
        std::vector<uint8_t> stored = StoredForm(*file, options.huffmanKiB, lzSize, huffmanSize);
        // dataSize is the original size, not the stored size.
        dataSize = file->data.size();
        if (!options.noKey) {
          std::vector<std::string> dirNames;
          // The key source takes the folded names of the enclosing directories from the innermost
          // outward, stopping before the root.
          for (int p = node.parent; p > 0; p = nodes[p].parent) {
            dirNames.push_back(SearchNameOf(nodes[p].name, codePage));
          }
          std::string source = BuildArchiveFileKeySource(keyText, SearchNameOf(node.name, codePage),
                                                         dirNames, CharUnitSize(codePage));
          XorArchiveData(stored, MakeArchiveKey(source), dataSize);
        }
        dataAddress = region.size();
        region.insert(region.end(), stored.begin(), stored.end());
      } else if (!node.directory) {
        dataAddress = region.size();
      }
      Put64(entries, nameAddress);
      Put64(entries, node.directory ? kArchiveAttributeDirectory : 0x20);
      Put64(entries, file ? file->creationTime : 0);
      Put64(entries, file ? file->writeTime : 0);
      Put64(entries, file ? file->writeTime : 0);
      Put64(entries, dataAddress);
      Put64(entries, dataSize);
      Put64(entries, lzSize);
      Put64(entries, huffmanSize);
    }
  }

  // fileTable and directoryTable are offsets inside the uncompressed block, and tableSize is its
  // size before compression and keying.
  std::vector<uint8_t> block = names;
  uint64_t fileTable = block.size();
  block.insert(block.end(), entries.begin(), entries.end());
  uint64_t directoryTable = block.size();
  block.insert(block.end(), records.begin(), records.end());
  const auto tableSize = static_cast<uint32_t>(block.size());
  std::vector<uint8_t> storedBlock =
      options.compressTable ? EncodeArchiveHuffman(EncodeArchiveLz(block)) : block;
  if (!options.noKey) XorArchiveData(storedBlock, MakeArchiveKey(keyText), 0);

  uint32_t flags = uint32_t{options.variant} << 16;
  if (options.noKey) flags |= kArchiveFlagNoKey;
  if (!options.compressTable) flags |= kArchiveFlagPlainTable;
  std::vector<uint8_t> out;
  Put16(out, kArchiveMagic);
  Put16(out, options.version);
  Put32(out, tableSize);
  Put64(out, kArchiveHeaderSize);
  // The data region starts right after the header, and the stored table block starts right after
  // the region.
  Put64(out, kArchiveHeaderSize + region.size());
  Put64(out, fileTable);
  Put64(out, directoryTable);
  Put32(out, codePage);
  Put32(out, flags);
  out.push_back(options.huffmanKiB);
  out.resize(kArchiveHeaderSize, 0);
  out.insert(out.end(), region.begin(), region.end());
  out.insert(out.end(), storedBlock.begin(), storedBlock.end());
  return out;
}

bool WriteArchiveFile(const std::string& path, const std::vector<Game_ArchiveWriterFile>& files,
                      const Game_ArchiveWriterOptions& options) {
  std::vector<uint8_t> bytes = BuildArchive(files, options);
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // Errors from creating directories are ignored here; the state of the stream alone decides the
  // result.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<Game_ArchiveWriterFile> CollectArchiveFolder(const std::string& folder, bool lz,
                                                         bool huffman) {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
    if (entry.is_regular_file()) paths.push_back(entry.path());
  }
  // Sorting makes the file order, and with it the entry order in the archive, independent of the
  // order in which directories are iterated.
  std::sort(paths.begin(), paths.end());
  std::vector<Game_ArchiveWriterFile> files;
  for (const fs::path& p : paths) {
    Game_ArchiveWriterFile file;
    // Paths become relative with '/' separators, which SplitPath splits on.
    file.path = p.lexically_relative(folder).generic_string();
    std::ifstream in(p, std::ios::binary);
    file.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    file.lz = lz;
    file.huffman = huffman;
    files.push_back(std::move(file));
  }
  return files;
}
