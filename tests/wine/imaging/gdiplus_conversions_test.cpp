#include "effects/gdiplus_conversions.h"

#include "tests/wine/imaging/imaging_fixture.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

const char kZeroGuidText[] = "{00000000-0000-0000-0000-000000000000}";

std::uint32_t StripPixel(int x, int y) {
  return static_cast<std::uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 11) & 0xFF) << 8 | ((x + y) & 0xFF));
}

TEST(LoadArgbBitmap, MakesAnOpaqueArgbCopyOfTheSamePicture) {
  GpBitmap* bitmap = LoadArgbBitmap(MakeBmp24(630, 23, StripPixel));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(QueryImageWidth(bitmap), 630u);
  EXPECT_EQ(QueryImageHeight(bitmap), 23u);
  PixelFormat format = 0;
  GdipGetImagePixelFormat(bitmap, &format);
  EXPECT_EQ(format, PixelFormat32bppARGB);
  for (auto [x, y] : {std::pair{0, 0}, {629, 0}, {0, 22}, {317, 11}, {629, 22}}) {
    ARGB colour = 0;
    GdipBitmapGetPixel(bitmap, x, y, &colour);
    EXPECT_EQ(colour, 0xFF000000u | StripPixel(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(DisposeImageIfAny(bitmap));
}

TEST(LoadArgbBitmap, GivesNothingForBytesThatAreNoPicture) {
  EXPECT_EQ(LoadArgbBitmap(Bytes()), nullptr);
  EXPECT_EQ(LoadArgbBitmap(Bytes(100, 0x33)), nullptr);
}

TEST(LoadArgbBitmap, GivesNothingWhenTheCopyCannotBeDrawn) {
  // A metafile still being recorded has a size but cannot be drawn.
  HDC screen = GetDC(nullptr);
  const GpRectF frame(0, 0, 20, 10);
  GpMetafile* recording = nullptr;
  ASSERT_EQ(GdipRecordMetafile(screen, EmfTypeEmfPlusOnly, &frame, MetafileFrameUnitPixel, nullptr, &recording), Ok);
  GpGraphics* recorder = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(recording, &recorder), Ok);
  ASSERT_GT(QueryImageWidth(recording), 0u);
  ASSERT_GT(QueryImageHeight(recording), 0u);
  EXPECT_EQ(ArgbCopyOfImage(recording), nullptr);
  GdipDeleteGraphics(recorder);
  // Recorded, it draws.
  GpBitmap* copy = ArgbCopyOfImage(recording);
  EXPECT_NE(copy, nullptr);
  DisposeImageIfAny(copy);
  DisposeImageIfAny(recording);
  ReleaseDC(nullptr, screen);
}

TEST(SaveImageToBytes, EncodesWithTheEncoderOfTheFormat) {
  GpBitmap* bitmap = LoadArgbBitmap(MakeBmp24(630, 23, StripPixel));
  ASSERT_NE(bitmap, nullptr);
  const Bytes bmp = SaveImageToBytes(bitmap, Text(kImageFormatBmpText));
  ASSERT_GT(bmp.size(), 630u * 23u * 3u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  // The file's own size field: nothing missing, nothing after it.
  const std::uint32_t declared = bmp[2] | bmp[3] << 8 | bmp[4] << 16 | static_cast<std::uint32_t>(bmp[5]) << 24;
  EXPECT_EQ(declared, bmp.size());
  // And it decodes to the same picture.
  GpBitmap* again = LoadArgbBitmap(bmp);
  ASSERT_NE(again, nullptr);
  ARGB colour = 0;
  GdipBitmapGetPixel(again, 400, 20, &colour);
  EXPECT_EQ(colour, 0xFF000000u | StripPixel(400, 20));
  DisposeImageIfAny(again);

  // A PNG round trip through the raw format of the decoded picture.
  const Text png_format = "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}";
  const Bytes png = SaveImageToBytes(bitmap, png_format);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  MemoryStream stream = CreateStreamFromBytes(png);
  GpImage* decoded = nullptr;
  GdipLoadImageFromStream(stream.Stream, &decoded);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(GetImageFormatText(decoded), png_format);
  EXPECT_FALSE(SaveImageToBytes(decoded).empty());
  DisposeImageIfAny(decoded);
  ReleaseStreamMemory(stream.Memory, stream.Stream);
  DisposeImageIfAny(bitmap);
}

TEST(SaveImageToBytes, GivesEmptyBytesWhenNoEncoderApplies) {
  GpBitmap* bitmap = LoadArgbBitmap(MakeUniformBmp24(8, 4, 0x123456));
  ASSERT_NE(bitmap, nullptr);
  Text lower_case(kImageFormatBmpText);
  std::transform(lower_case.begin(), lower_case.end(), lower_case.begin(), ::tolower);
  EXPECT_TRUE(SaveImageToBytes(bitmap, lower_case).empty());
  // A bitmap made in memory has the raw format MemoryBMP, which no encoder writes.
  EXPECT_TRUE(SaveImageToBytes(bitmap).empty());
  EXPECT_TRUE(SaveImageToBytes(nullptr, Text(kImageFormatBmpText)).empty());
  DisposeImageIfAny(bitmap);
}

// A stream on another that takes the first `allowed` bytes written and then reports
// a full medium, as a full disk or an exhausted block would.
class WriteLimitedStream final : public IStream {
 public:
  WriteLimitedStream(IStream* inner, ULONG allowed) : inner_(inner), allowed_(allowed) {}
  ULONG written = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override { return inner_->Read(data, size, read); }
  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* done) override {
    const ULONG taken = std::min(size, allowed_ - written);
    ULONG inner_done = 0;
    if (taken > 0) inner_->Write(data, taken, &inner_done);
    written += inner_done;
    if (done) *done = inner_done;
    return inner_done == size ? S_OK : STG_E_MEDIUMFULL;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    return inner_->Seek(move, origin, position);
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override { return inner_->SetSize(size); }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override { return inner_->Commit(flags); }
  HRESULT STDMETHODCALLTYPE Revert() override { return inner_->Revert(); }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override { return inner_->Stat(stat, flags); }
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
    *clone = nullptr;
    return E_NOTIMPL;
  }

 private:
  IStream* inner_;
  ULONG allowed_;
  ULONG references_ = 1;
};

TEST(SaveImageToBytes, ASaveThatFailsPartWayGivesEmptyBytes) {
  GpBitmap* bitmap = LoadArgbBitmap(MakeBmp24(64, 16, StripPixel));
  ASSERT_NE(bitmap, nullptr);
  const CLSID bmp_encoder = ParseGuidText(FindEncoderClsidText(kImageFormatBmpText));
  for (const ULONG allowed : {ULONG{0}, ULONG{14}, ULONG{100}, ULONG{2000}}) {
    MemoryStream memory = CreateStreamFromBytes();
    WriteLimitedStream limited(memory.Stream, allowed);
    const MemoryStream target{&limited, memory.Memory};
    EXPECT_TRUE(SaveImageToMemoryStream(bitmap, bmp_encoder, target).empty()) << allowed;
    EXPECT_EQ(limited.written, allowed);  // the encoder did write up to the failure
    ReleaseStreamMemory(memory.Memory, memory.Stream);
  }
  // With room for the whole file the same save gives it.
  MemoryStream memory = CreateStreamFromBytes();
  WriteLimitedStream roomy(memory.Stream, 1 << 20);
  const Bytes whole = SaveImageToMemoryStream(bitmap, bmp_encoder, MemoryStream{&roomy, memory.Memory});
  EXPECT_EQ(whole.size(), roomy.written);
  EXPECT_EQ(whole, SaveImageToBytes(bitmap, Text(kImageFormatBmpText)));
  ReleaseStreamMemory(memory.Memory, memory.Stream);
  DisposeImageIfAny(bitmap);
}

TEST(ImageEncoders, ListsEveryEncoderWithItsStrings) {
  UINT count = 0, size = 0;
  ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
  std::vector<EncoderInfo> encoders(3);
  ASSERT_EQ(ListImageEncoders(encoders), count);
  ASSERT_EQ(encoders.size(), count);
  auto bmp = std::find_if(encoders.begin(), encoders.end(),
                          [](const EncoderInfo& e) { return e.FormatId == kImageFormatBmpText; });
  ASSERT_NE(bmp, encoders.end());
  EXPECT_EQ(bmp->Clsid, "{557CF400-1A04-11D3-9A73-0000F81EF32E}");
  EXPECT_EQ(bmp->MimeType, "image/bmp");
  EXPECT_NE(bmp->FilenameExtension.find("*.BMP"), Text::npos);
  EXPECT_EQ(bmp->SigPattern.size(), static_cast<std::size_t>(bmp->SigCount * bmp->SigSize));
  ASSERT_FALSE(bmp->SigPattern.empty());
  EXPECT_EQ(bmp->SigPattern[0], 'B');
  EXPECT_EQ(FindEncoderClsidText(kImageFormatBmpText), bmp->Clsid);
}

TEST(ImageEncoders, UnknownFormatsFindNoEncoder) {
  EXPECT_EQ(FindEncoderClsidText(""), "");
  EXPECT_EQ(FindEncoderClsidText(kZeroGuidText), "");
  EXPECT_EQ(GetImageFormatText(nullptr), kZeroGuidText);
}

TEST(ImageHandles, NullImagesGiveZeroAndFailures) {
  EXPECT_EQ(QueryImageWidth(nullptr), 0u);
  EXPECT_EQ(QueryImageHeight(nullptr), 0u);
  EXPECT_FALSE(DisposeImageIfAny(nullptr));
  BitmapData data = {};
  data.Width = 77;
  const Rect rectangle(0, 0, 4, 4);
  EXPECT_EQ(LockBitmapBits(nullptr, rectangle, ImageLockModeRead | ImageLockModeWrite,
                           PixelFormat32bppARGB, data),
            InvalidParameter);
  EXPECT_EQ(UnlockBitmapBits(nullptr, data), InvalidParameter);
  EXPECT_EQ(data.Width, 77u);
}

TEST(ImageHandles, LocksAndWritesPixels) {
  GpBitmap* bitmap = LoadArgbBitmap(MakeUniformBmp24(6, 3, 0));
  ASSERT_NE(bitmap, nullptr);
  BitmapData data = {};
  ASSERT_EQ(LockBitmapBits(bitmap, Rect(1, 1, 2, 2), ImageLockModeRead | ImageLockModeWrite,
                           PixelFormat32bppARGB, data),
            Ok);
  EXPECT_EQ(data.Width, 2u);
  static_cast<std::uint32_t*>(data.Scan0)[1] = 0xFF00FF00;
  ASSERT_EQ(UnlockBitmapBits(bitmap, data), Ok);
  ARGB colour = 0;
  GdipBitmapGetPixel(bitmap, 2, 1, &colour);
  EXPECT_EQ(colour, 0xFF00FF00u);
  DisposeImageIfAny(bitmap);
}

TEST(GuidText, RoundTripsAndZeroForEmpty) {
  const GUID zero = {};
  EXPECT_EQ(GuidToText(zero), kZeroGuidText);
  const GUID parsed = ParseGuidText("");
  EXPECT_EQ(std::memcmp(&parsed, &zero, sizeof zero), 0);
  const GUID bmp = ParseGuidText(kImageFormatBmpText);
  EXPECT_EQ(bmp.Data1, 0xB96B3CABu);
  EXPECT_EQ(bmp.Data4[7], 0x2E);
  EXPECT_EQ(GuidToText(bmp), kImageFormatBmpText);
}

TEST(Cp936Text, ConvertsThroughCodePage936) {
  EXPECT_EQ(Cp936ToWideBytes(""), (Bytes{0, 0}));
  EXPECT_EQ(Cp936ToWideBytes("\xD6\xD0"), (Bytes{0x2D, 0x4E, 0, 0}));
  EXPECT_EQ(WideBytesToCp936Text(Bytes{0x2D, 0x4E}), "\xD6\xD0");
  EXPECT_EQ(WideBytesToCp936Text(Bytes()), "");
  EXPECT_EQ(WideBytesToCp936Text(Bytes{0x41}), "");
  // Five bytes: two characters and an odd byte that is ignored.
  EXPECT_EQ(WideBytesToCp936Text(Bytes{0x41, 0, 0x2D, 0x4E, 0x42}), "A\xD6\xD0");
  // A terminator among the characters ends the text.
  EXPECT_EQ(WideBytesToCp936Text(Bytes{0x41, 0, 0, 0, 0x42, 0}), "A");
  EXPECT_EQ(WideStringToCp936Text(nullptr), "");
  EXPECT_EQ(WideStringToCp936Text(L"\x4E2D\x6587"), "\xD6\xD0\xCE\xC4");
}

TEST(MemoryStreams, CarryBytesThroughGlobalMemory) {
  const Bytes bytes{1, 2, 3, 4, 5};
  MemoryStream stream = CreateStreamFromBytes(bytes);
  ASSERT_NE(stream.Stream, nullptr);
  ASSERT_NE(stream.Memory, nullptr);
  EXPECT_EQ(GlobalMemoryToBytes(stream.Memory), bytes);
  std::uint8_t read[5] = {};
  ULONG got = 0;
  stream.Stream->Read(read, 5, &got);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(read[4], 5);
  ReleaseStreamMemory(stream.Memory, stream.Stream);

  MemoryStream empty = CreateStreamFromBytes();
  ASSERT_NE(empty.Stream, nullptr);
  EXPECT_TRUE(GlobalMemoryToBytes(empty.Memory).empty());
  ReleaseStreamMemory(empty.Memory, empty.Stream);
  EXPECT_TRUE(GlobalMemoryToBytes(nullptr).empty());
  ReleaseStreamMemory(nullptr, nullptr);
}

}  // namespace
