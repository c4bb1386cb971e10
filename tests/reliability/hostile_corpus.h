// Broken and hostile sound files made from good ones: cut short, bits
// flipped, headers that claim absurd sizes, rates or channel counts, random
// bytes, and names that lie about the content. Pure byte work, seeded, so
// the same corpus comes out on every run.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct HostileFile {
  std::string kind;  // which family of damage, for the counts
  std::string name;  // the file name to write it under
  Bytes bytes;
};

// The name without its extension, and the extension with its dot.
std::string StemOf(const std::string& name);
std::string ExtensionOf(const std::string& name);

// The file cut after each of a spread of lengths: inside every header,
// just after it, and through the audio.
std::vector<HostileFile> TruncatedCopies(const std::string& name, const Bytes& good);

// Copies of a sound longer than its decoded head, broken only after it:
// cut at 40, 60 and 85 % of its bytes, 64 bytes of noise at 55 and 80 %
// (an Ogg's page checksums made right again for the second), the second
// half zeroed.
std::vector<HostileFile> BrokenPastHeadCopies(const std::string& name, const Bytes& good,
                                              std::mt19937* random);

// count copies with 1 to 16 bits flipped, half of them in the first 256
// bytes where the headers are. Ogg copies get their page checksums made
// right again half of the time, so the damage reaches the decoder.
std::vector<HostileFile> BitFlippedCopies(const std::string& name, const Bytes& good, int count,
                                          std::mt19937* random);

// Copies whose header fields claim absurd lengths, rates, channel counts or
// block sizes; which fields depends on the format (RIFF WAVE, Ogg Vorbis,
// Ogg Opus, MP3 with or without an ID3v2 tag).
std::vector<HostileFile> AbsurdHeaderCopies(const std::string& name, const Bytes& good);

// Random bytes, bare (kind "random bytes") or behind the first bytes of
// every accepted format ("random behind a header": frame headers with noise
// between them are a sound, of noise).
std::vector<HostileFile> RandomFiles(std::mt19937* random);

// Recomputes the checksum of every whole Ogg page in place.
void FixOggChecksums(Bytes* bytes);
