# Stages the installation folder's data: cmake -DSRC=data -DDST=<stage>
# -DMANIFEST=<file> -P stage.cmake.
#
# The staged folder is the running modeler's installation: it saves scenes
# there and rewrites rc/modeler.rc (recent files, colours, tips).  So a file
# is copied only when it is new, missing, or still exactly what the last
# staging put there; one that changed since belongs to its user and stays.
# MANIFEST keeps the hash each staged file had when it was copied.
cmake_minimum_required(VERSION 3.21)
foreach(_var SRC DST MANIFEST)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "stage.cmake needs -D${_var}=...")
  endif()
endforeach()

# What was staged last time, by path: "<sha1> <path>" a line.
if(EXISTS "${MANIFEST}")
  file(STRINGS "${MANIFEST}" _lines)
  foreach(_line IN LISTS _lines)
    string(SUBSTRING "${_line}" 0 40 _hash)
    string(SUBSTRING "${_line}" 41 -1 _rel)
    string(MD5 _key "${_rel}")
    set(_was_${_key} "${_hash}")
  endforeach()
endif()

file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${SRC}" "${SRC}/*")
list(SORT _files)
set(_manifest "")
set(_kept "")
foreach(_rel IN LISTS _files)
  file(SHA1 "${SRC}/${_rel}" _new)
  string(MD5 _key "${_rel}")
  set(_old "${_was_${_key}}")
  set(_dst "${DST}/${_rel}")
  set(_record "${_new}")
  if(NOT EXISTS "${_dst}")
    set(_copy 1)
  else()
    file(SHA1 "${_dst}" _cur)
    if(_cur STREQUAL _new)
      set(_copy 0)
    elseif(_cur STREQUAL _old)
      set(_copy 1)  # untouched since staged: the source moved on
    else()
      # Changed since it was staged (or staged before there was a record):
      # the user's.  Keep it, and keep what was staged as its record.
      set(_copy 0)
      set(_record "${_old}")
      list(APPEND _kept "${_rel}")
    endif()
  endif()
  if(_copy)
    get_filename_component(_dir "${_dst}" DIRECTORY)
    file(MAKE_DIRECTORY "${_dir}")
    file(COPY_FILE "${SRC}/${_rel}" "${_dst}")
  endif()
  if(_record)
    string(APPEND _manifest "${_record} ${_rel}\n")
  endif()
endforeach()
file(MAKE_DIRECTORY "${DST}/log")

file(WRITE "${MANIFEST}.new" "${_manifest}")
file(RENAME "${MANIFEST}.new" "${MANIFEST}")
if(_kept)
  list(JOIN _kept ", " _kept)
  message(STATUS "Staging kept files changed since they were staged: ${_kept}")
endif()
