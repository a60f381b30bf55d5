proc main {n} {
    set i 0
    while {$i < $n} {
        incr i
    }
    puts -nonewline [format "<NUM>%g\r\n" $i]
}

fconfigure stdout -translation binary
main [lindex $argv 0]
