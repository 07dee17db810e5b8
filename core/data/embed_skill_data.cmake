# Writes the C++ source that holds the built-in skill data as text constants:
#   cmake -DDATA_DIR=<core/data/skills> -DOUTPUT=<file.cpp> -P embed_skill_data.cmake
# Documents are taken in file-name order; the number before the first "-" only
# orders them, the rest of the name is the folder.
set(delimiter "vxskill")

function(raw_literal path out_var)
  file(READ "${path}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} contains the literal delimiter")
  endif()
  set(${out_var} "R\"${delimiter}(${text})${delimiter}\"" PARENT_SCOPE)
endfunction()

file(GLOB documents "${DATA_DIR}/documents/*.md")
list(SORT documents)

set(rows "")
foreach(document ${documents})
  get_filename_component(name "${document}" NAME_WE)
  string(REGEX REPLACE "^[0-9]+-" "" folder "${name}")
  raw_literal("${document}" literal)
  string(APPEND rows "    {\"${folder}\", ${literal}},\n")
endforeach()
raw_literal("${DATA_DIR}/manifest.json" manifest)
raw_literal("${DATA_DIR}/catalogue.json" catalogue)

file(WRITE "${OUTPUT}.tmp" "// Generated from core/data/skills; edit the data files, not this one.
#include \"domain/skill/skill_catalogue.h\"

namespace vx {

namespace {

const BuiltinSkillDocument kDocuments[] = {
${rows}};

}  // namespace

std::span<const BuiltinSkillDocument> builtin_skill_documents() noexcept {
    return kDocuments;
}

std::string_view skill_seed_manifest() noexcept {
    return ${manifest};
}

std::string_view builtin_skill_catalogue() noexcept {
    return ${catalogue};
}

}  // namespace vx
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
