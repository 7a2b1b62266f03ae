// What the picture routines give back: every stream they make on a memory block is
// released to its last reference after the image that reads it is disposed, and its
// block is freed after that, once; and thousands of pictures, as the slide steps make
// them, leave the process's memory where it was.
//
// The streams are watched at the program's imports: CreateStreamOnHGlobal hands out a
// recording stream around Windows' own, and the image and block calls are logged.
#include <windows.h>
#include <psapi.h>

#include <functional>
#include <memory>
#include <vector>

#include "effects/blur_layer.h"
#include "effects/gdiplus_conversions.h"
#include "effects/memory_image.h"
#include "tests/wine/imaging/imaging_fixture.h"
#include "tests/wine/support/import_hook.h"

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

enum class What { StreamMade, ProgramAddRef, ProgramRelease, StreamGone, ImageMade, ImageDisposed, BlockFreed };

// Streams are named by the order of their making: a later one may be given the
// address, and its block the handle, of one already gone.
struct Event {
  What what;
  int stream;           // the stream, for every event but ImageDisposed and BlockFreed
  const void* subject;  // the block (StreamMade, BlockFreed) or the image
};

std::vector<Event>* journal = nullptr;
void Log(What what, int stream, const void* subject = nullptr) {
  if (journal) journal->push_back({what, stream, subject});
}

// Windows' stream, passed through; references taken by the program's own code are
// told apart from those GDI+ takes by the caller's address.
class RecordingStream final : public IStream {
 public:
  RecordingStream(IStream* inner, int id) : inner_(inner), id_(id) {}
  int id() const { return id_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IStream || iid == IID_ISequentialStream) {
      *out = static_cast<IStream*>(this);
      ++references_;
      if (ImportHook::InProgram(__builtin_return_address(0))) Log(What::ProgramAddRef, id_);
      return S_OK;
    }
    return inner_->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    if (ImportHook::InProgram(__builtin_return_address(0))) Log(What::ProgramAddRef, id_);
    return ++references_;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    if (ImportHook::InProgram(__builtin_return_address(0))) Log(What::ProgramRelease, id_);
    const ULONG left = --references_;
    if (left == 0) {
      Log(What::StreamGone, id_);
      inner_->Release();
      delete this;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override { return inner_->Read(data, size, read); }
  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* written) override {
    return inner_->Write(data, size, written);
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    return inner_->Seek(move, origin, position);
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override { return inner_->SetSize(size); }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                                   ULARGE_INTEGER* written) override {
    return inner_->CopyTo(to, size, read, written);
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override { return inner_->Commit(flags); }
  HRESULT STDMETHODCALLTYPE Revert() override { return inner_->Revert(); }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override {
    return inner_->LockRegion(offset, size, type);
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override {
    return inner_->UnlockRegion(offset, size, type);
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override { return inner_->Stat(stat, flags); }
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override { return inner_->Clone(clone); }

 private:
  IStream* inner_;
  int id_;
  ULONG references_ = 1;
};

int streams_made = 0;

int StreamId(IStream* stream) {
  // Every stream the program makes while the journal is open is a recording one.
  return journal ? static_cast<RecordingStream*>(stream)->id() : 0;
}

HRESULT WINAPI RecordedCreateStreamOnHGlobal(HGLOBAL block, BOOL free_on_release, IStream** stream) {
  IStream* inner = nullptr;
  const HRESULT result = SYSTEM_FUNCTION("ole32.dll", CreateStreamOnHGlobal)(block, free_on_release, &inner);
  if (result != S_OK || !inner) {
    *stream = inner;
    return result;
  }
  auto* recording = new RecordingStream(inner, ++streams_made);
  Log(What::StreamMade, recording->id(), block);
  *stream = recording;
  return result;
}
HGLOBAL WINAPI RecordedGlobalFree(HGLOBAL block) {
  Log(What::BlockFreed, 0, block);
  return SYSTEM_FUNCTION("kernel32.dll", GlobalFree)(block);
}
GpStatus WINGDIPAPI RecordedGdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
  const GpStatus status = SYSTEM_FUNCTION("gdiplus.dll", GdipCreateBitmapFromStream)(stream, bitmap);
  if (*bitmap) Log(What::ImageMade, StreamId(stream), *bitmap);
  return status;
}
GpStatus WINGDIPAPI RecordedGdipLoadImageFromStream(IStream* stream, GpImage** image) {
  const GpStatus status = SYSTEM_FUNCTION("gdiplus.dll", GdipLoadImageFromStream)(stream, image);
  if (*image) Log(What::ImageMade, StreamId(stream), *image);
  return status;
}
GpStatus WINGDIPAPI RecordedGdipDisposeImage(GpImage* image) {
  Log(What::ImageDisposed, 0, image);
  return SYSTEM_FUNCTION("gdiplus.dll", GdipDisposeImage)(image);
}

// Records, for its lifetime, the streams, images and blocks of the program's code.
class ReleaseJournal {
 public:
  ReleaseJournal() { journal = &events_; }
  ~ReleaseJournal() { journal = nullptr; }

  // For every stream made: the program released every reference it took, the last of
  // them after disposing each image made from the stream; the stream is gone; its
  // block was freed once, after that last release.
  void ExpectAllGivenBack() const {
    bool any = false;
    for (std::size_t made = 0; made < events_.size(); ++made) {
      if (events_[made].what != What::StreamMade) continue;
      any = true;
      const int stream = events_[made].stream;
      const void* block = events_[made].subject;
      // The block's handle is this stream's until another stream is made on it.
      std::size_t end = made + 1;
      while (end < events_.size() && !(events_[end].what == What::StreamMade && events_[end].subject == block)) ++end;
      int taken = 1, given = 0, frees = 0;
      std::size_t last_release = 0, gone = 0, block_freed = 0;
      for (std::size_t i = made; i < events_.size(); ++i) {
        const Event& e = events_[i];
        if (e.stream == stream && e.what == What::ProgramAddRef) ++taken;
        if (e.stream == stream && e.what == What::ProgramRelease) ++given, last_release = i;
        if (e.stream == stream && e.what == What::StreamGone) gone = i;
        if (i < end && e.what == What::BlockFreed && e.subject == block) {
          if (++frees == 1) block_freed = i;
        }
      }
      EXPECT_EQ(given, taken) << "references the program took on stream " << stream << " and released";
      EXPECT_NE(gone, 0u) << "stream " << stream << " was never released to its last reference";
      EXPECT_EQ(frees, 1) << "times the block of stream " << stream << " was freed";
      EXPECT_GT(block_freed, last_release) << "the block was freed before stream " << stream << " was released";
      for (std::size_t i = made; i < events_.size(); ++i) {
        if (events_[i].what != What::ImageMade || events_[i].stream != stream) continue;
        std::size_t disposed = 0;
        for (std::size_t j = i + 1; j < events_.size() && !disposed; ++j) {
          if (events_[j].what == What::ImageDisposed && events_[j].subject == events_[i].subject) disposed = j;
        }
        EXPECT_NE(disposed, 0u) << "an image made from stream " << stream << " was never disposed";
        EXPECT_LT(disposed, last_release) << "stream " << stream << " was released before the image that reads it";
      }
    }
    EXPECT_TRUE(any) << "no stream was made";
  }

 private:
  std::vector<Event> events_;
  ImportHook create_stream_{"ole32.dll", "CreateStreamOnHGlobal", reinterpret_cast<void*>(&RecordedCreateStreamOnHGlobal)};
  ImportHook global_free_{"kernel32.dll", "GlobalFree", reinterpret_cast<void*>(&RecordedGlobalFree)};
  ImportHook bitmap_from_stream_{"gdiplus.dll", "GdipCreateBitmapFromStream",
                                 reinterpret_cast<void*>(&RecordedGdipCreateBitmapFromStream)};
  ImportHook image_from_stream_{"gdiplus.dll", "GdipLoadImageFromStream",
                                reinterpret_cast<void*>(&RecordedGdipLoadImageFromStream)};
  ImportHook dispose_{"gdiplus.dll", "GdipDisposeImage", reinterpret_cast<void*>(&RecordedGdipDisposeImage)};
};

Bytes Picture() { return MakeBmp24(64, 48, [](int x, int y) { return static_cast<std::uint32_t>(x << 16 | y); }); }
Bytes NoPicture() { return Bytes(4096, 0x5A); }

struct Case {
  const char* name;
  std::function<void()> run;
};

TEST(PictureRelease, EveryStreamIsReleasedAfterItsImageAndItsBlockFreedOnceAfterThat) {
  // A plain 24-bit BMP strip is blurred without GDI+'s codecs; a PNG strip still goes
  // through a stream, which is what this journal watches.
  GpBitmap* strip = LoadArgbBitmap(MakeUniformBmp24(630, 23, 0x336699));
  ASSERT_NE(strip, nullptr);
  const Bytes strip_png = SaveImageToBytes(strip, Text("{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}"));  // PNG
  DisposeImageIfAny(strip);
  ASSERT_FALSE(strip_png.empty());
  const Case cases[] = {
      {"memory image cleared", [] {
         MemoryImage image;
         ASSERT_TRUE(image.LoadFromBytes(Picture()));
         EXPECT_EQ(image.GetWidth(), 64u);
         image.Clear();
       }},
      {"memory image loaded twice, then destroyed", [] {
         MemoryImage image;
         ASSERT_TRUE(image.LoadFromBytes(Picture()));
         ASSERT_TRUE(image.LoadFromBytes(Picture()));
         image.Destroy();
       }},
      {"memory image given bytes that are no picture", [] {
         MemoryImage image;
         EXPECT_FALSE(image.LoadFromBytes(NoPicture()));
         image.Destroy();
       }},
      {"copy destroyed before its source", [] {
         MemoryImage source;
         ASSERT_TRUE(source.LoadFromBytes(Picture()));
         std::unique_ptr<MemoryImage> copy = source.Copy();
         copy->Destroy();
         EXPECT_EQ(source.GetWidth(), 64u);  // still readable
         source.Destroy();
       }},
      {"source destroyed before its copy", [] {
         auto source = std::make_unique<MemoryImage>();
         ASSERT_TRUE(source->LoadFromBytes(Picture()));
         std::unique_ptr<MemoryImage> copy = source->Copy();
         source->Destroy();
         source.reset();
         EXPECT_EQ(copy->GetWidth(), 64u);
         copy.reset();  // deleting without Destroy gives everything back too
       }},
      {"ARGB copy of a picture", [] { EXPECT_TRUE(DisposeImageIfAny(LoadArgbBitmap(Picture()))); }},
      {"ARGB copy of bytes that are no picture", [] { EXPECT_EQ(LoadArgbBitmap(NoPicture()), nullptr); }},
      {"picture saved to bytes", [] {
         GpBitmap* bitmap = LoadArgbBitmap(Picture());
         EXPECT_FALSE(SaveImageToBytes(bitmap, Text(kImageFormatBmpText)).empty());
         DisposeImageIfAny(bitmap);
       }},
      {"blurred strip", [&strip_png] {
         Bytes picture = strip_png;
         EXPECT_FALSE(SharedLayer().BlurImage(picture, std::int32_t{20}).empty());
       }},
  };
  SharedLayer();  // written and loaded before the journal starts
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseJournal journal;
    c.run();
    journal.ExpectAllGivenBack();
  }
}

// Windows' commit charge of the process. Wine keeps PagefileUsage (PrivateUsage stays
// 0 there); on Windows the two are the same figure.
std::uint64_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
}

TEST(PictureRelease, ThousandsOfPicturesLeaveThePrivateMemoryWhereItWas) {
  // Big enough that one picture, one block or one bitmap kept per round shows at once.
  const Bytes picture = MakeUniformBmp24(300, 200, 0x204060);  // 180 KB, 240 KB as ARGB
  const Bytes no_picture(256 * 1024, 0x5A);
  const Case cases[] = {
      {"ARGB copies", [&] { DisposeImageIfAny(LoadArgbBitmap(picture)); }},
      {"ARGB copies of bytes that are no picture", [&] { LoadArgbBitmap(no_picture); }},
      {"memory image loads", [&] {
         MemoryImage image;
         image.LoadFromBytes(picture);
         image.GetWidth();
         image.Destroy();
       }},
      {"memory image loads of bytes that are no picture", [&] {
         MemoryImage image;
         image.LoadFromBytes(no_picture);
         image.Destroy();
       }},
      {"blurred strips", [] {
         Bytes strip = MakeUniformBmp24(630, 23, 0x336699);
         SharedLayer().BlurImage(strip, std::int32_t{20});
       }},
  };
  constexpr int kRounds = 1000;
  SharedLayer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 50; ++i) c.run();  // the heap settles first
    const std::uint64_t before = PrivateBytes();
    ASSERT_GT(before, 0u);
    for (int i = 0; i < kRounds; ++i) c.run();
    const std::uint64_t after = PrivateBytes();
    // A leak of the smallest of these (the 58 KB strip) would add 58 MB.
    EXPECT_LT(after, before + 16u * 1024 * 1024) << before << " -> " << after;
  }
}

}  // namespace
