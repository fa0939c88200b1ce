// A file opened inside an archive. LZ- or Huffman-coded files are decoded whole when they
// open, so reads and seeks are plain copies; uncoded files are read on demand (from the
// image in memory mode, through a file of their own in file mode) and deciphered as read.
// Streams are used by one thread at a time, as the file layer's streams are.
#include <algorithm>
#include <cstring>

#include "data/archive_table.h"

namespace {

class ArchiveFileStream final : public File_Stream {
 public:
  ArchiveFileStream(int index, std::shared_ptr<DataArchive> archive)
      : index_(index), archive_(std::move(archive)) {}
  ~ArchiveFileStream() override { ReleaseArchiveReference(index_, archive_.get()); }

  bool Open(std::string_view inside) {
    if (!archive_->FindFileEntry(inside, ref_)) return false;
    const Game_ArchiveFileEntry& e = ref_.entry;
    size_ = static_cast<int64_t>(std::min<uint64_t>(e.dataSize, INT64_MAX));
    coded_ = e.lzSize != kArchiveNone || e.huffmanSize != kArchiveNone;
    if (coded_) return archive_->DecodeFile(ref_, decoded_);
    if (!archive_->NoKey()) key_ = archive_->FileKey(ref_);
    return true;
  }

  int64_t Read(void* buffer, int64_t size) override {
    if (atEnd_ || size <= 0) return 0;
    if (position_ >= size_) {
      atEnd_ = true;
      return 0;
    }
    int64_t count = std::min(size, size_ - position_);
    auto* out = static_cast<uint8_t*>(buffer);
    // A file of its own on the archive, opened at the first read: a size query or an
    // open that reads nothing costs no file.
    if (!coded_ && !archive_->IsMemory() && !file_) {
      file_ = File_OpenPlain(archive_->Path());
      if (!file_) return 0;
    }
    if (coded_) {
      std::memcpy(out, decoded_.data() + position_, static_cast<size_t>(count));
    } else if (!archive_->ReadPlainBytes(ref_, key_, file_.get(), static_cast<uint64_t>(position_),
                                         std::span<uint8_t>(out, static_cast<size_t>(count)))) {
      return 0;
    }
    position_ += count;
    atEnd_ = false;
    return count;
  }

  int64_t Seek(int64_t offset, int origin) override {
    int64_t base = origin == 1 ? position_ : origin == 2 ? size_ : 0;
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : size_;
    position_ = std::clamp<int64_t>(target, 0, size_);
    atEnd_ = false;
    return position_;
  }

  int64_t Tell() const override { return position_; }
  bool AtEnd() const override { return atEnd_; }
  bool IsArchived() const override { return true; }

 private:
  int index_;
  std::shared_ptr<DataArchive> archive_;
  Game_ArchiveEntryRef ref_;
  Game_ArchiveKey key_{};
  std::unique_ptr<File_Stream> file_;
  std::vector<uint8_t> decoded_;
  bool coded_ = false;
  int64_t size_ = 0;
  int64_t position_ = 0;
  bool atEnd_ = false;
};

}  // namespace

std::unique_ptr<File_Stream> OpenArchiveStream(int index, std::shared_ptr<DataArchive> archive,
                                               std::string_view inside) {
  auto stream = std::make_unique<ArchiveFileStream>(index, std::move(archive));
  if (!stream->Open(inside)) return nullptr;  // the stream's end drops the reference
  return stream;
}
