# Packages of another Debian release, unpacked into a build tree: the system's
# packages, dpkg's database and apt's set-up stay as they are, and no root is
# needed. apt's sources list, lists and cache for the download live in the tree
# too, and go once the package is unpacked.

# DebianArchiveUri [APT_DIR]: the address of Debian's archive as the system's
# apt knows it (APT_DIR, default /etc/apt: sources.list, then sources.list.d's
# one-line .list and deb822 .sources files in apt's own order), so that every
# download goes where the system's own packages come from: a mirror, a cache or
# a proxy included. The archive is the first enabled "deb" source that offers a
# release's main component (a suite such as bookworm or stable, not
# bookworm-security) at an address that ends in /debian; failing that, the
# first such source at another address (a snapshot, say) that is signed by
# Debian's archive keyring or names none, as a vendor's repository, signed by
# its own key, may offer "bookworm main" too. Where no source offers one, says
# so in one line on standard error and returns non-zero.
DebianArchiveUri()
{
    local apt="${1:-/etc/apt}" files=() file
    [[ -f "$apt/sources.list" ]] && files+=("$apt/sources.list")
    for file in "$apt"/sources.list.d/*; do
        [[ -f "$file" && ( "$file" == *.list || "$file" == *.sources ) ]] && files+=("$file")
    done
    local uri=""
    if [[ ${#files[@]} -gt 0 ]]; then
        uri="$(awk '
            # Offer URI SUITES COMPONENTS KEYRING: a deb source; remembered
            # when it offers a release suite and main.
            function Offer(uri, suites, components, keyring,   n, i, list, release, main) {
                n = split(suites, list, " ")
                for (i = 1; i <= n; i++) if (list[i] !~ /[-\/]/) release = 1
                n = split(components, list, " ")
                for (i = 1; i <= n; i++) if (list[i] == "main") main = 1
                if (!release || !main) return
                if (uri ~ /\/debian\/?$/) { if (preferred == "") preferred = uri }
                else if (other == "" && (keyring == "" || keyring ~ /\/debian-archive-keyring\.gpg$/)) other = uri
            }
            function EndParagraph(   n, i, list, uris, deb, enabled) {
                n = split(field["types"], list, " ")
                for (i = 1; i <= n; i++) if (list[i] == "deb") deb = 1
                split(field["enabled"], enabled, " ")
                if (deb && tolower(enabled[1]) != "no") {
                    n = split(field["uris"], uris, " ")
                    split(field["signed-by"], list, " ")
                    for (i = 1; i <= n; i++) Offer(uris[i], field["suites"], field["components"], list[1])
                }
                delete field
                name = ""
            }
            FNR == 1 && NR > 1 && deb822 { EndParagraph() }
            FNR == 1 { deb822 = FILENAME ~ /\.sources$/ }
            /^[ \t]*#/ { next }
            deb822 && /^[ \t]*$/ { EndParagraph(); next }
            deb822 && /^[ \t]/ { if (name != "") field[name] = field[name] " " $0; next }
            deb822 {
                colon = index($0, ":")
                if (colon == 0) next
                name = tolower(substr($0, 1, colon - 1))
                field[name] = substr($0, colon + 1)
                next
            }
            {
                sub(/#.*/, "")
                if ($1 != "deb") next
                line = $0
                sub(/^[ \t]*deb[ \t]+/, "", line)
                keyring = ""
                if (line ~ /^\[/) {
                    options = line
                    sub(/\].*/, "", options)
                    if (match(options, /signed-by=[^ \t]+/)) keyring = substr(options, RSTART + 10, RLENGTH - 10)
                    sub(/^\[[^]]*\][ \t]*/, "", line)
                }
                n = split(line, word, /[ \t]+/)
                components = ""
                for (i = 3; i <= n; i++) components = components " " word[i]
                Offer(word[1], word[2], components, keyring)
            }
            END {
                if (deb822) EndParagraph()
                print (preferred != "" ? preferred : other)
            }' "${files[@]}")"
    fi
    if [[ -z "$uri" ]]; then
        echo "no Debian archive in the system's apt sources (read $apt/sources.list and $apt/sources.list.d/*.list," \
            "*.sources): scripts/install-deps must first be able to install from Debian" >&2
        return 1
    fi
    echo "$uri"
}

# UnpackDebianPackage RELEASE PACKAGE ARCHITECTURE DIR: downloads PACKAGE
# (amd64 or i386) of Debian RELEASE and unpacks it into DIR, which it empties
# first; DIR/package then names the package file. Returns non-zero, with DIR
# gone, when it cannot.
UnpackDebianPackage()
{
    UnpackDebianPackages "$1" "$3" "$4" "$2" || return 1
    mv "$4/packages" "$4/package"
}

# UnpackDebianPackages RELEASE ARCHITECTURE DIR PACKAGE...: the same for
# several packages of one release, unpacked over one another into DIR, in
# the order given; DIR/packages names their package files, one a line.
UnpackDebianPackages()
{
    local release="$1" architecture="$2" unpacked="$3" package
    shift 3
    local apt="$unpacked-apt" archive
    rm -rf "$apt" "$unpacked"
    archive="$(DebianArchiveUri)" || return 1
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$unpacked"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $release main" \
        >"$apt/sources.list"
    local options=(-qq -o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts="$apt/sources.list.d"
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Dir::State::status=/dev/null
        -o APT::Architecture="$architecture" -o APT::Architectures::="$architecture" -o APT::Sandbox::User="$(id -un)")
    if (cd "$apt" && apt-get "${options[@]}" update </dev/null && apt-get "${options[@]}" download "$@" </dev/null); then
        for package in "$@"; do
            dpkg -x "$apt/$package"_*.deb "$unpacked" || break
            basename "$apt/$package"_*.deb .deb | sed 's/%3a/:/g' >>"$unpacked/packages"
        done
        if [[ $(wc -l <"$unpacked/packages") -eq $# ]]; then
            rm -rf "$apt"
            return 0
        fi
    fi
    rm -rf "$apt" "$unpacked"
    return 1
}
