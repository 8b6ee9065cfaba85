´	º	Í!Í Hello, world!
$