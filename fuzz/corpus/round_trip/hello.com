´	º	Í!Í Hello from the dump!
$