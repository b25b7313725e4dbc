# Writes SITE/sw.js from web/sw.js: the files to keep offline and a version
# made of their contents, so every build that changes one is a new version.
#   cmake -DSRC=web/sw.js -DSITE=build/web/site -DFILES="a;b;c" -P web/stamp_sw.cmake
set(sums "")
set(list "")
foreach(f ${FILES})
  file(SHA256 ${SITE}/${f} sum)
  string(APPEND sums "${f}:${sum}\n")
  string(APPEND list "\"${f}\", ")
endforeach()
string(SHA256 version "${sums}")
string(SUBSTRING ${version} 0 16 CASCADE_SW_VERSION)
string(REGEX REPLACE ", $" "" CASCADE_SW_FILES "${list}")
configure_file(${SRC} ${SITE}/sw.js @ONLY)
