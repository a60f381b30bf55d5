proc main {n} {
    set i 0
    while {$i < $n} {
        puts -nonewline [format "<NUM>%g\r\n" $i]
        incr i
    }
    puts -nonewline [format "<NUM>%g\r\n" $i]
}

fconfigure stdout -translation binary -buffering full
main [lindex $argv 0]
