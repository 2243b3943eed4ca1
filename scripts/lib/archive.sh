# Packages of another Debian release, unpacked into a build tree: the system's
# packages, dpkg's database and apt's set-up stay as they are, and no root is
# needed. apt's sources list, lists and cache for the download live in the tree
# too, and go once the package is unpacked.

# The first URI of the system's Debian archive, so that the download goes where
# the system's own packages come from.
DebianArchiveUri()
{
    local uri
    uri="$(grep -hoE '^(URIs:|deb) +\S+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
        /etc/apt/sources.list.d/*.list 2>/dev/null | awk '{ print $2 }' | head -n1)"
    echo "${uri:-http://deb.debian.org/debian}"
}

# UnpackDebianPackage RELEASE PACKAGE ARCHITECTURE DIR: downloads PACKAGE
# (amd64 or i386) of Debian RELEASE and unpacks it into DIR, which it empties
# first; DIR/package then names the package file. Returns non-zero, with DIR
# gone, when it cannot.
UnpackDebianPackage()
{
    local release="$1" package="$2" architecture="$3" unpacked="$4"
    local apt="$unpacked-apt"
    rm -rf "$apt" "$unpacked"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d" "$unpacked"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(DebianArchiveUri) $release main" \
        >"$apt/sources.list"
    local options=(-qq -o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts="$apt/sources.list.d"
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Dir::State::status=/dev/null
        -o APT::Architecture="$architecture" -o APT::Architectures::="$architecture" -o APT::Sandbox::User="$(id -un)")
    if (cd "$apt" && apt-get "${options[@]}" update </dev/null && apt-get "${options[@]}" download "$package" </dev/null) &&
        dpkg -x "$apt/$package"_*.deb "$unpacked"; then
        basename "$apt/$package"_*.deb .deb | sed 's/%3a/:/g' >"$unpacked/package"
        rm -rf "$apt"
        return 0
    fi
    rm -rf "$apt" "$unpacked"
    return 1
}
