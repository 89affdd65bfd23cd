// The shared filter exports one function, WcvtDrvrInitFr, and nothing else:
// its ELF dynamic symbol table is read and every defined, visible function
// in it is checked.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened yields an empty vector, which the test reports with the path.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

template <typename T>
bool LoadAt(const std::vector<uint8_t>& file, uint64_t offset, T& out) {
    // The offset is compared first so that the subtraction cannot wrap. With 100 bytes and an
    // offset of 40, 60 remain, so a 64-byte section header is refused and the output stays
    // untouched.
    if (offset > file.size() || sizeof(T) > file.size() - offset) return false;
    std::memcpy(&out, file.data() + offset, sizeof(T));
    return true;
}

struct DynamicSymbol {
    std::string name;
    unsigned type;
    unsigned binding;
    unsigned visibility;
    bool defined;
};

// The dynamic symbols of a 64-bit little-endian ELF file; empty on any fault.
std::vector<DynamicSymbol> DynamicSymbols(const std::vector<uint8_t>& file) {
    std::vector<DynamicSymbol> symbols;
    Elf64_Ehdr header;
    // The section header size must match the struct because the loop below steps through the table
    // by sizeof(Elf64_Shdr).
    if (!LoadAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr))
        return symbols;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        if (!LoadAt(file, header.e_shoff + i * sizeof(Elf64_Shdr), sections[i])) return {};
    for (const Elf64_Shdr& section : sections) {
        // For a dynamic symbol table, sh_link is the index of the section holding its names; an
        // index beyond the table cannot be followed.
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strings = sections[section.sh_link];
        // An entry size of zero counts as no symbols, which avoids a division by zero.
        const size_t count = section.sh_entsize ? section.sh_size / section.sh_entsize : 0;
        // Entry 0 of an ELF symbol table is the reserved null symbol.
        for (size_t i = 1; i < count; ++i) {
            Elf64_Sym sym;
            if (!LoadAt(file, section.sh_offset + i * section.sh_entsize, sym)) return {};
            if (sym.st_name >= strings.sh_size) return {};
            const uint64_t at = strings.sh_offset + sym.st_name;
            if (at >= file.size()) return {};
            const char* name = reinterpret_cast<const char*>(file.data() + at);
            // The name may run neither past its string table nor past the file, even without a
            // terminator: with 10 bytes left in the file and 30 in the table, strnlen stops at 10.
            const size_t limit = std::min<uint64_t>(file.size() - at, strings.sh_size - sym.st_name);
            // The ELF macros give int.
            symbols.push_back({std::string(name, strnlen(name, limit)),
                               static_cast<unsigned>(ELF64_ST_TYPE(sym.st_info)),
                               static_cast<unsigned>(ELF64_ST_BIND(sym.st_info)),
                               static_cast<unsigned>(ELF64_ST_VISIBILITY(sym.st_other)),
                               sym.st_shndx != SHN_UNDEF});
        }
    }
    return symbols;
}

TEST(Exports, OnlyTheEntryPointIsAnExportedFunction) {
    const std::vector<uint8_t> file = ReadFile(VWKS_FILTER_PATH);
    ASSERT_FALSE(file.empty()) << VWKS_FILTER_PATH;
    const std::vector<DynamicSymbol> symbols = DynamicSymbols(file);
    // Tells an unreadable table apart from a filter that merely lacks its entry point.
    ASSERT_FALSE(symbols.empty()) << "no dynamic symbol table read";
    bool entry = false;
    for (const DynamicSymbol& s : symbols) {
        // Undefined entries are the filter's imports, and local ones cannot be linked against from
        // outside.
        const bool exported = s.defined && s.visibility == STV_DEFAULT &&
                              (s.binding == STB_GLOBAL || s.binding == STB_WEAK);
        if (!exported) continue;
        // An indirect function is resolved at load time but called like any other, so it counts as
        // a function.
        if (s.type == STT_FUNC || s.type == STT_GNU_IFUNC) {
            EXPECT_EQ(s.name, "WcvtDrvrInitFr") << "exported function " << s.name;
            entry |= s.name == "WcvtDrvrInitFr";
        } else {
            EXPECT_TRUE(s.type == STT_NOTYPE || s.type == STT_SECTION)
                << "exported data " << s.name;
        }
    }
    // The name check in the loop passes when no function is exported at all, so finding the entry
    // point needs its own check.
    EXPECT_TRUE(entry) << "WcvtDrvrInitFr is not exported";
}

}  // namespace
