/*
 * Reads Direct3D shader containers for the tests in two independent ways. ContainerChecksum feeds
 * every byte after the first 20 through Md5Block and pads the tail in the container's own layout,
 * so its result can be compared with the four words StoredChecksum reads from bytes 4 to 19.
 * ReadShaderProgram checks the header, finds the first SHDR chunk through the offset table and
 * walks its tokens. From them it keeps the version, the dcl_temps count, and the listed name that
 * InstructionName builds for each non-declaration instruction.
 */
#include "DxbcContainer.h"

#include <cstring>

namespace {

// Assembles the word little-endian whatever the host's byte order: bytes 78 56 34 12 give
// 0x12345678.
uint32_t ReadWord(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
        static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// bits must be 1 to 31, since a shift by 32 is undefined; every SHIFTS entry passed in is between
// 4 and 23.
uint32_t RotateLeft(uint32_t value, unsigned bits)
{
    return value << bits | value >> (32 - bits);
}

// One 64-byte block of MD5 (RFC 1321).
void Md5Block(std::array<uint32_t, 4>& state, const unsigned char* block)
{
    // SHIFTS gives each of the 64 steps its rotation, four amounts repeating within each group of
    // 16; SINES gives each step its additive constant.
    static const unsigned SHIFTS[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9, 14, 20, 5,
        9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 6, 10,
        15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    static const uint32_t SINES[64] = {0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a,
        0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e,
        0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942,
        0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
        0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244, 0x432aff97, 0xab9423a7,
        0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
        0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) {
        words[i] = ReadWord(block + 4 * i);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Each group of 16 steps has its own mixing function and its own order of message words; step
    // 20, for instance, takes word (5*20+1)%16 = 5.
    for (int i = 0; i < 64; ++i) {
        uint32_t mixed;
        int word;
        if (i < 16) {
            mixed = (b & c) | (~b & d);
            word = i;
        } else if (i < 32) {
            mixed = (d & b) | (~d & c);
            word = (5 * i + 1) % 16;
        } else if (i < 48) {
            mixed = b ^ c ^ d;
            word = (3 * i + 5) % 16;
        } else {
            mixed = c ^ (b | ~d);
            word = (7 * i) % 16;
        }
        // The new value lands in b and the old ones move one register along, so a value made at
        // step i is read as a four steps later.
        const uint32_t next = b + RotateLeft(a + mixed + SINES[i] + words[word], SHIFTS[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The result is added to the incoming state rather than replacing it, which is what chains one
    // block onto the next.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void WriteWord(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// The tag "DXBC" and the checksum's own field are left out.
constexpr size_t CHECKSUM_SKIP = 20;

// Instruction opcodes of shader model 4.0, by number; 0x58 to 0x6a declare.
const char* const OPCODE_NAMES[] = {"add", "and", "break", "breakc", "call", "callc", "case", "continue",
    "continuec", "cut", "default", "deriv_rtx", "deriv_rty", "discard", "div", "dp2", "dp3", "dp4", "else", "emit",
    "emit_then_cut", "endif", "endloop", "endswitch", "eq", "exp", "frc", "ftoi", "ftou", "ge", "iadd", "if", "ieq",
    "ige", "ilt", "imad", "imax", "imin", "imul", "ine", "ineg", "ishl", "ishr", "itof", "label", "ld", "ld_ms",
    "log", "loop", "lt", "mad", "min", "max", "customdata", "mov", "movc", "mul", "ne", "nop", "not", "or",
    "resinfo", "ret", "retc", "round_ne", "round_ni", "round_pi", "round_z", "rsq", "sample", "sample_c",
    "sample_c_lz", "sample_l", "sample_d", "sample_b", "sqrt", "switch", "sincos", "udiv", "ult", "uge", "umul",
    "umad", "umax", "umin", "ushr", "utof", "xor"};
// OPCODE_NAMES holds 88 names, 0x00 to 0x57, so every opcode below FIRST_DECLARATION has one and
// nothing from it up is looked up there.
constexpr uint32_t FIRST_DECLARATION = 0x58;
constexpr uint32_t LAST_DECLARATION = 0x6a;
// customdata is the one instruction whose length is given in the word after its token rather than
// in the token.
constexpr uint32_t CUSTOM_DATA = 0x35;
// dcl_temps is the only declaration whose operand is kept: its second word is the count of
// temporary registers.
constexpr uint32_t DCL_TEMPS = 0x68;

// The bits of an instruction's token that its listed name spells out: the
// result saturated (mul_sat), and for the conditional instructions whether
// they test for zero or non-zero (if_z, if_nz).
constexpr uint32_t SATURATE = 1u << 13;
// Set for the _nz form, clear for _z; read only for opcodes TestsACondition accepts.
constexpr uint32_t TEST_NON_ZERO = 1u << 18;
constexpr uint32_t EXTENDED = 1u << 31;

// The six numbers are the places of these names in OPCODE_NAMES.
bool TestsACondition(uint32_t opcode)
{
    switch (opcode) {
    case 0x03: // breakc
    case 0x05: // callc
    case 0x08: // continuec
    case 0x0d: // discard
    case 0x1f: // if
    case 0x3f: // retc
        return true;
    default:
        return false;
    }
}

// A token with opcode 0x38 and bit 13 set gives mul_sat; one with opcode 0x0d and bit 18 set gives
// discard_nz. Callers pass only opcodes below FIRST_DECLARATION, which keeps the table lookup in
// range.
std::string InstructionName(uint32_t token)
{
    const uint32_t opcode = token & 0x7ff;
    std::string name = OPCODE_NAMES[opcode];
    if (token & SATURATE) {
        name += "_sat";
    }
    if (TestsACondition(opcode)) {
        name += token & TEST_NON_ZERO ? "_nz" : "_z";
    }
    return name;
}

} // namespace

// Under 20 bytes there is no whole checksum field, and all four words come back zero.
std::array<uint32_t, 4> StoredChecksum(const unsigned char* container, size_t size)
{
    std::array<uint32_t, 4> stored = {};
    for (int i = 0; i < 4 && size >= CHECKSUM_SKIP; ++i) {
        stored[i] = ReadWord(container + 4 + 4 * i);
    }
    return stored;
}

std::array<uint32_t, 4> ContainerChecksum(const unsigned char* container, size_t size)
{
    // A container under 20 bytes gets this starting state back with nothing hashed.
    std::array<uint32_t, 4> state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    if (size < CHECKSUM_SKIP) {
        return state;
    }
    const unsigned char* data = container + CHECKSUM_SKIP;
    const size_t length = size - CHECKSUM_SKIP;
    size_t done = 0;
    // Whole 64-byte blocks are hashed straight from the container; done never passes length, so
    // length - done cannot wrap.
    for (; length - done >= 64; done += 64) {
        Md5Block(state, data + done);
    }
    // Unlike MD5's, the last block carries the length in bits in its first
    // word, and that length over four, with its low bit set, in its last.
    const size_t rest = length - done;
    // The length counts only the hashed bytes, size minus 20, in bits, kept to 32 bits.
    const uint32_t bits = static_cast<uint32_t>(length * 8);
    unsigned char block[64] = {};
    // Below 56 the tail, moved 4 bytes up for the length word, and its 0x80 end before byte 60;
    // from 56 up they would reach the last word, so the tail takes a block of its own and the
    // length words go in a second, zeroed one. For size 80, length is 60: one block with the 60
    // bytes and 0x80 at 60, then one holding only 480 and 121.
    if (rest >= 56) {
        std::memcpy(block, data + done, rest);
        block[rest] = 0x80;
        Md5Block(state, block);
        std::memset(block, 0, sizeof block);
    } else {
        // For rest 52 the tail fills bytes 4 to 55 and the marker sits at 56.
        std::memcpy(block + 4, data + done, rest);
        block[4 + rest] = 0x80;
    }
    // For a 200-byte container: length 180, two whole blocks, rest 52, so this block holds 1440 in
    // word 0 and 1440 >> 2 | 1 = 361 in word 15.
    WriteWord(block, bits);
    WriteWord(block + 60, bits >> 2 | 1);
    Md5Block(state, block);
    return state;
}

bool ReadShaderProgram(const unsigned char* container, size_t size, ShaderProgram& program, std::string& error)
{
    // The size word at offset 24 must equal the buffer's size exactly; the chunk count at 28 and
    // the offset table from 32 are read only once size >= 32 is known.
    if (size < 32 || std::memcmp(container, "DXBC", 4) != 0 || ReadWord(container + 24) != size) {
        error = "not a container of its stated size";
        return false;
    }
    const uint32_t chunks = ReadWord(container + 28);
    // The loop also stops where the next offset entry would lie past the buffer, so a huge chunk
    // count cannot read beyond size.
    for (uint32_t chunk = 0; chunk < chunks && 32 + 4 * (chunk + 1) <= size; ++chunk) {
        const uint32_t at = ReadWord(container + 32 + 4 * chunk);
        // Chunks that are not SHDR, or whose 8-byte header would pass the end, are skipped; every
        // path below returns, so only the first SHDR is read.
        if (at + 8 > size || std::memcmp(container + at, "SHDR", 4) != 0) {
            continue;
        }
        const uint32_t chunkSize = ReadWord(container + at + 4);
        const unsigned char* tokens = container + at + 8;
        // chunkSize must cover at least the version and length tokens read next.
        if (at + 8 + chunkSize > size || chunkSize < 8) {
            error = "the SHDR chunk runs past the container";
            return false;
        }
        const uint32_t version = ReadWord(tokens);
        // This count includes the two header tokens, which is why the walk starts at word 2.
        const uint32_t words = ReadWord(tokens + 4);
        if (words * 4 > chunkSize) {
            error = "the program runs past its chunk";
            return false;
        }
        // The version token keeps the program type in its upper 16 bits, 0 being a pixel shader,
        // the major version in bits 4 to 7 and the minor in bits 0 to 3.
        program.isPixelShader = (version >> 16) == 0;
        program.majorVersion = version >> 4 & 0xf;
        program.minorVersion = version & 0xf;
        if (program.majorVersion != 4 || program.minorVersion != 0) {
            error = "shader model " + std::to_string(program.majorVersion) + "." +
                std::to_string(program.minorVersion) + ": only 4.0's instructions are read here";
            return false;
        }
        for (uint32_t word = 2; word < words;) {
            const uint32_t token = ReadWord(tokens + 4 * word);
            const uint32_t opcode = token & 0x7ff;
            // Other instructions give their length in words in bits 24 to 30 of the token; a
            // customdata token at the very last word falls back to that field.
            const uint32_t length = opcode == CUSTOM_DATA && word + 1 < words
                ? ReadWord(tokens + 4 * (word + 1))
                : token >> 24 & 0x7f;
            // A zero length would leave word unchanged and loop forever, so it is refused along
            // with any length passing the program's end.
            if (length == 0 || word + length > words) {
                error = "an instruction at word " + std::to_string(word) + " runs past the program";
                return false;
            }
            // Opcodes from 0x58 to 0x6a are declarations and are only stepped over; above that
            // there is no name at all.
            if (opcode > LAST_DECLARATION) {
                error = "an unknown opcode " + std::to_string(opcode) + " at word " + std::to_string(word);
                return false;
            }
            // Only the two-word form is read; a later dcl_temps overwrites an earlier one, and a
            // program with none leaves temporaries as the caller had it.
            if (opcode == DCL_TEMPS && length == 2) {
                program.temporaries = ReadWord(tokens + 4 * (word + 1));
            } else if (opcode < FIRST_DECLARATION && opcode != CUSTOM_DATA) {
                // Extended tokens (offsets, return types) would add to the
                // listed name in ways not read here.
                if (token & EXTENDED) {
                    error = "an instruction with extended tokens at word " + std::to_string(word) +
                        ", which is not read here";
                    return false;
                }
                program.instructions.push_back(InstructionName(token));
            }
            // Declarations and custom data are stepped over by their length without being listed.
            word += length;
        }
        // A program of declarations alone still succeeds, with no instructions.
        return true;
    }
    error = "no SHDR chunk";
    return false;
}
