# cmake -DCHANGELOG=CHANGELOG.md -DOUTPUT=changelog -DVERSION=V -DMAINTAINER="Name <address>" -P debian_changelog.cmake
# Writes the Debian changelog of a native package: one entry for VERSION with
# the lines of CHANGELOG.md's newest section (its "- " items as "* "), dated
# SOURCE_DATE_EPOCH when set (the same sources give the same bytes), else now.
file(STRINGS ${CHANGELOG} lines ENCODING UTF-8)
set(items "")
set(in_section FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^## ")
    if(in_section)
      break()
    endif()
    set(in_section TRUE)
  elseif(in_section AND line MATCHES "^- (.*)")
    string(APPEND items "  * ${CMAKE_MATCH_1}\n")
  elseif(in_section AND line MATCHES "^  +(.*)")
    string(APPEND items "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(items STREQUAL "")
  set(items "  * Version ${VERSION}.\n")
endif()
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${OUTPUT} "zorvgen (${VERSION}) unstable; urgency=medium\n\n${items}\n -- ${MAINTAINER}  ${date}\n")
