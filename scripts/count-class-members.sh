#!/bin/bash
# Counts the members each class declares in its body: methods, constructors, destructor and
# fields, deleted ones included; nested types and what the compiler declares implicitly not.
# Read from clang's AST of the header, so a base's members are counted only by naming the base.
#   scripts/count-class-members.sh app/document/kav_doc.h CKavDoc CDocumentViewReads
set -euo pipefail
cd "$(dirname "$0")/.."
header=$1
shift
for cls in "$@"; do
    clang++ -std=c++20 -I. -x c++ -fsyntax-only -Xclang -ast-dump -Xclang -ast-dump-filter="$cls" "$header" 2>/dev/null |
        awk -v cls="$cls" '
            /^Dumping / { inside = ($2 == cls ":"); def = 0; next }
            inside && /^CXXRecordDecl/ { def = / definition/; next }
            def && /^[|`]-(CXXMethodDecl|CXXConstructorDecl|CXXDestructorDecl|FieldDecl|CXXConversionDecl)/ && !/ implicit / { n++ }
            END { print cls, n + 0 }'
done
