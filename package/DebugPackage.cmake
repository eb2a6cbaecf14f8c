# Run by cpack after it has made the package (CPACK_POST_BUILD_SCRIPTS): the debug symbols'
# package <package>-dbgsym_<version>_<arch>.ddeb, beside the package, of the tree
# SplitDebugInfo.cmake split off its binaries. As Debian's own -dbgsym packages: it depends on
# exactly this version of the package, names the build ids it holds, lists its files in md5sums,
# and its documentation directory is a link to the package's.
set(debug_root "${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-debug-symbols")
file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE "${debug_root}"
  "${debug_root}/usr/lib/debug/.build-id/*.debug")
if(NOT debug_files)
  return()
endif()
list(SORT debug_files)
list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "\\.deb$")
list(LENGTH CPACK_PACKAGE_FILES count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the debug symbols' package belongs to one package, not to: ${CPACK_PACKAGE_FILES}")
endif()

# Its name, version, architecture and maintainer are the package's, as cpack wrote them.
execute_process(COMMAND dpkg-deb --field "${CPACK_PACKAGE_FILES}" Package Version Architecture Maintainer
  RESULT_VARIABLE failed OUTPUT_VARIABLE fields ERROR_VARIABLE said)
if(failed)
  message(FATAL_ERROR "dpkg-deb --field ${CPACK_PACKAGE_FILES}: ${said}")
endif()
foreach(field Package Version Architecture Maintainer)
  if(NOT fields MATCHES "(^|\n)${field}: ([^\n]*)")
    message(FATAL_ERROR "${CPACK_PACKAGE_FILES} has no ${field}")
  endif()
  set(${field} "${CMAKE_MATCH_2}")
endforeach()

set(build_ids "")
set(sums "")
set(size 0)
foreach(name ${debug_files})
  string(REGEX REPLACE "^.*/([0-9a-f][0-9a-f])/([0-9a-f]+)\\.debug$" "\\1\\2" id "${name}")
  list(APPEND build_ids "${id}")
  file(MD5 "${debug_root}/${name}" sum)
  string(APPEND sums "${sum}  ${name}\n")
  file(SIZE "${debug_root}/${name}" bytes)
  math(EXPR size "${size} + (${bytes} + 1023) / 1024")
endforeach()
list(JOIN build_ids " " build_ids)
file(MAKE_DIRECTORY "${debug_root}/usr/share/doc")
file(CREATE_LINK "${Package}" "${debug_root}/usr/share/doc/${Package}-dbgsym" SYMBOLIC)
# (each directory and the link count a kibibyte, as dpkg-gencontrol counts them)
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${debug_root}/usr/*")
list(LENGTH entries inodes)
list(LENGTH debug_files regular)
math(EXPR size "${size} + 1 + ${inodes} - ${regular}")

file(MAKE_DIRECTORY "${debug_root}/DEBIAN")
file(WRITE "${debug_root}/DEBIAN/control" "Package: ${Package}-dbgsym
Version: ${Version}
Auto-Built-Package: debug-symbols
Architecture: ${Architecture}
Maintainer: ${Maintainer}
Installed-Size: ${size}
Depends: ${Package} (= ${Version})
Section: debug
Priority: optional
Package-Type: ddeb
Description: debug symbols for ${Package}
Build-Ids: ${build_ids}
")
file(WRITE "${debug_root}/DEBIAN/md5sums" "${sums}")
file(GLOB_RECURSE directories LIST_DIRECTORIES true "${debug_root}/*")
foreach(entry "${debug_root}" ${directories})
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
file(CHMOD "${debug_root}/DEBIAN/control" "${debug_root}/DEBIAN/md5sums"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The debugging information is compressed already (objcopy --compress-debug-sections): xz at
# its lightest level packs it as small as at its default one, in a fraction of the time.
string(REGEX REPLACE "^[0-9]+:" "" file_version "${Version}")
if(CPACK_OUTPUT_FILE_PREFIX)
  set(out "${CPACK_OUTPUT_FILE_PREFIX}")
else()
  set(out "${CPACK_PACKAGE_DIRECTORY}")
endif()
set(ddeb "${out}/${Package}-dbgsym_${file_version}_${Architecture}.ddeb")
execute_process(COMMAND dpkg-deb --root-owner-group -Zxz -z0 --build "${debug_root}" "${ddeb}.part"
  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE said)
if(failed)
  file(REMOVE "${ddeb}.part")
  message(FATAL_ERROR "dpkg-deb --build ${ddeb}: ${said}")
endif()
file(RENAME "${ddeb}.part" "${ddeb}")
message(STATUS "debug symbols' package: ${ddeb}")
